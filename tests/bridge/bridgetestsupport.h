// SPDX-License-Identifier: Apache-2.0
// Real parts for the bridge tests: a mosquitto broker of the test's own on a free loopback port, a
// subscriber on its own libmosquitto thread that keeps every message, and hue3-bridge as a child
// process with an INI file written for it.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <mosquitto.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace hue3::bridgetest {

// Starts the processes a bridge test needs on loopback and watches what they do. MosquittoBroker
// and BridgeProcess each own a temporary folder and a child process, which their destructors end.
// Subscriber collects messages on libmosquitto's thread under a mutex, and the test's thread reads
// copies. Waiting goes through WaitUntil, which keeps Qt events running. A test starts the broker,
// waits for its subscription, then starts the bridge with text from MqttSection and SensorSection.
// FreePort listens on port 0 to have the system choose a number, and releases it on return so that
// a child can bind it.
inline int FreePort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Tests done before the clock, so a condition that already holds succeeds even with 0 seconds. It
// is called about every 20 ms and must bear repetition; a slow one can stretch the wait beyond the
// limit.
inline bool WaitUntil(const std::function<bool()>& done, double seconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000) return false;
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return true;
}

// The audit trail's lines, each a JSON object; none when the file is not there.
inline std::vector<QJsonObject> AuditLines(const QString& path) {
    QFile f(path);
    std::vector<QJsonObject> out;
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty()) out.push_back(QJsonDocument::fromJson(line).object());
    return out;
}

// Waits for a condition that never holds, so that Qt events are still handled during the pause.
inline void Sleep(double seconds) {
    WaitUntil([] { return false; }, seconds);
}

// The file is closed when f goes out of scope, so a child started afterwards reads the whole text.
inline void WriteFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
}

class MosquittoBroker {
public:
    // extra: lines added to the configuration (password_file, ...).
    bool start(const QByteArray& extra = {}) {
        port = FreePort();
        QByteArray conf = "listener " + QByteArray::number(port) + " 127.0.0.1\n" +
                          "persistence true\npersistence_location " + dir_.path().toUtf8() + "/\n" +
                          "max_queued_messages 0\nlog_dest file " + dir_.path().toUtf8() + "/mosquitto.log\n";
        if (geteuid() == 0) conf += "user root\n"; // it would drop to a user that cannot write dir_
        if (!extra.contains("allow_anonymous")) conf += "allow_anonymous true\n";
        conf += extra;
        WriteFile(dir_.filePath("mosquitto.conf"), conf);
        return restart();
    }
    bool restart() {
        process_.start("mosquitto", {"-c", dir_.filePath("mosquitto.conf")});
        if (!process_.waitForStarted(5000)) return false;
        return WaitUntil(
            [&] {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
                return s.waitForConnected(200);
            },
            10);
    }
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(1000);
    }
    // SIGSTOP stalls it with its connections open, SIGCONT lets it go on.
    void signal(int sig) { ::kill(static_cast<pid_t>(process_.processId()), sig); }
    ~MosquittoBroker() {
        signal(SIGCONT);
        stop();
    }
    QString dir() const { return dir_.path(); }
    qint64 pid() const { return process_.processId(); }

    int port = 0;

private:
    QTemporaryDir dir_;
    QProcess process_;
};

struct Message {
    std::string topic;
    QByteArray payload;
    bool retained = false;
    std::chrono::system_clock::time_point arrived;
    // A payload that is not a JSON object gives an empty object, not an error.
    QJsonObject json() const { return QJsonDocument::fromJson(payload).object(); }
};

// Subscribes to PATTERN at QoS 1 on every connection; reconnects by itself. persistent: a session
// that the broker keeps (and queues for) while this client is away.
class Subscriber {
public:
    Subscriber(int port, std::string pattern, std::string id = {}, bool persistent = false)
        : pattern_(std::move(pattern)) {
        static const bool init = [] { return mosquitto_lib_init() == MOSQ_ERR_SUCCESS; }();
        (void)init;
        // Without an id the library makes one up, which it allows only for a clean session:
        // persistent = true needs an id. The this pointer comes back to the callbacks as self.
        mosq_ = mosquitto_new(id.empty() ? nullptr : id.c_str(), !persistent, this);
        mosquitto_connect_callback_set(mosq_, [](mosquitto* m, void* self, int rc) {
            auto* s = static_cast<Subscriber*>(self);
            // Done here and not once in the constructor, because a broker forgets a clean
            // session's subscriptions when the connection ends.
            if (rc == 0) mosquitto_subscribe(m, nullptr, s->pattern_.c_str(), 1);
        });
        mosquitto_subscribe_callback_set(mosq_, [](mosquitto*, void* self, int, int, const int*) {
            auto* s = static_cast<Subscriber*>(self);
            std::lock_guard lock(s->mutex_);
            ++s->subscriptions_;
        });
        mosquitto_message_callback_set(mosq_, [](mosquitto*, void* self, const mosquitto_message* m) {
            auto* s = static_cast<Subscriber*>(self);
            // The payload is copied because libmosquitto frees the message after the callback. The
            // time is taken before the lock, so waiting for a reader does not shift it.
            Message msg{m->topic, QByteArray(static_cast<const char*>(m->payload), m->payloadlen), m->retain,
                        std::chrono::system_clock::now()};
            std::lock_guard lock(s->mutex_);
            s->messages_.push_back(std::move(msg));
        });
        mosquitto_reconnect_delay_set(mosq_, 1, 1, false);
        mosquitto_connect_async(mosq_, "127.0.0.1", port, 30);
        // Last, because the callbacks may run on the new thread from here on.
        mosquitto_loop_start(mosq_);
    }
    // The thread has to be stopped before the client is destroyed, and while the members its
    // callbacks use still exist.
    ~Subscriber() {
        mosquitto_disconnect(mosq_);
        mosquitto_loop_stop(mosq_, true);
        mosquitto_destroy(mosq_);
    }
    bool waitSubscribed(double seconds = 5) {
        return WaitUntil(
            [&] {
                std::lock_guard lock(mutex_);
                return subscriptions_ > 0;
            },
            seconds);
    }
    // Returns copies, so the caller can go through them while more arrive. The topic is compared
    // exactly, without wildcards; an empty one selects all.
    std::vector<Message> messages(const std::string& topic = {}) {
        std::lock_guard lock(mutex_);
        std::vector<Message> out;
        for (const Message& m : messages_)
            if (topic.empty() || m.topic == topic) out.push_back(m);
        return out;
    }
    // The seq of every frame of the topic, in arrival order.
    std::vector<qint64> seqs(const std::string& topic) {
        std::vector<qint64> out;
        for (const Message& m : messages(topic))
            out.push_back(m.json()["seq"].toInteger());
        return out;
    }
    // Also looks at messages that came before the call. match runs with the mutex held, so it must
    // not call messages() or seqs() of the same Subscriber, which would deadlock.
    bool waitFor(const std::function<bool(const Message&)>& match, double seconds) {
        return WaitUntil(
            [&] {
                std::lock_guard lock(mutex_);
                for (const Message& m : messages_)
                    if (match(m)) return true;
                return false;
            },
            seconds);
    }

private:
    std::string pattern_;
    mosquitto* mosq_ = nullptr;
    std::mutex mutex_;
    std::vector<Message> messages_;
    int subscriptions_ = 0;
};

// hue3-bridge as a child process.
class BridgeProcess {
public:
    int openFileLimit = 0; // RLIMIT_NOFILE of the bridge when not 0

    // fileName: the configuration's name in the bridge's folder (its base name is in the client id);
    // env: NAME=VALUE entries added to the bridge's environment.
    bool start(const QByteArray& ini, const QString& fileName = "bridge.ini", const QStringList& env = {}) {
        WriteFile(dir_.filePath(fileName), ini);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const QString& kv : env)
            e.insert(kv.section('=', 0, 0), kv.section('=', 1));
        process_.setProcessEnvironment(e);
        if (openFileLimit > 0)
            process_.setChildProcessModifier([limit = static_cast<rlim_t>(openFileLimit)] {
                const rlimit r{limit, limit};
                ::setrlimit(RLIMIT_NOFILE, &r);
            });
        process_.start(QCoreApplication::applicationDirPath() + "/hue3-bridge",
                       {"--config", dir_.filePath(fileName)});
        return process_.waitForStarted(5000);
    }
    // SIGTERM and the exit code (-1 when it did not end in time).
    int terminate(int timeoutMs = 15000) {
        process_.terminate();
        if (!process_.waitForFinished(timeoutMs)) return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    // Another signal (SIGHUP, SIGINT) and the exit code (-1 when it did not end in time or by itself).
    int endWith(int signo, int timeoutMs = 15000) {
        ::kill(static_cast<pid_t>(process_.processId()), signo);
        if (!process_.waitForFinished(timeoutMs)) return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    void kill() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    bool running() const { return process_.state() == QProcess::Running; }
    // Everything the bridge has written so far. Its lines reach the process object only as the event
    // loop reads the pipe, and a test that saw an effect by other means (a socket closed) may not
    // have let the loop run since: the pipe is read here.
    QString log() {
        process_.setReadChannel(QProcess::StandardError);
        while (process_.waitForReadyRead(0)) {
        }
        log_ += QString::fromUtf8(process_.readAllStandardError());
        return log_;
    }
    qint64 pid() const { return process_.processId(); }
    // Its resident memory in kB (0 when it is gone).
    long rssKb() const {
        QFile f("/proc/" + QString::number(pid()) + "/status");
        if (!f.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong();
        return 0;
    }
    QString dir() const { return dir_.path(); }
    ~BridgeProcess() {
        if (process_.state() != QProcess::NotRunning) kill();
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString log_;
};

// User and system time of a process so far, in seconds.
inline double ProcessCpuSeconds(qint64 pid) {
    QFile f(QString("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(')').last().trimmed().split(' ');
    return (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// QoS 1 delivers at least once: a frame the broker had taken just before it went down may come
// again (to the subscriber's kept session). What is new in arrival order must be 1, 2, 3, ...: none
// lost, none out of order.
inline std::vector<qint64> FirstArrivals(const std::vector<qint64>& seqs) {
    std::vector<qint64> out;
    std::set<qint64> seen;
    for (qint64 s : seqs)
        if (seen.insert(s).second) out.push_back(s);
    return out;
}

inline ::testing::AssertionResult Gapless(const std::vector<qint64>& all, bool repeatsAllowed = false) {
    const std::vector<qint64> seqs = repeatsAllowed ? FirstArrivals(all) : all;
    for (std::size_t i = 0; i < seqs.size(); ++i)
        if (seqs[i] != static_cast<qint64>(i) + 1)
            return ::testing::AssertionFailure()
                   << "frame " << i << " has seq " << seqs[i] << " (of " << seqs.size() << ")";
    return ::testing::AssertionSuccess();
}

// extra lands inside the [mqtt] section and must end with a line break, or the next section's
// header would join its last line.
inline QByteArray MqttSection(int port, const QByteArray& clientId, const QByteArray& extra = {}) {
    return "[mqtt]\nhost = 127.0.0.1\nport = " + QByteArray::number(port) + "\nclient_id = " + clientId +
           "\n" + extra;
}

inline QByteArray SensorSection(const QByteArray& name, int port, const QByteArray& extra = {}) {
    return "[sensor " + name + "]\ntcp = 127.0.0.1:" + QByteArray::number(port) + "\n" + extra;
}

} // namespace hue3::bridgetest
