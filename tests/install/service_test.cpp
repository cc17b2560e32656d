// SPDX-License-Identifier: Apache-2.0
// The installed service unit without systemd as PID 1: systemd-analyze accepts it, and its ExecStart,
// run as systemd would run it (an unprivileged user with the unit's one capability, a credentials
// folder, NOTIFY_SOCKET and WATCHDOG_USEC), takes its password from the credentials, binds Modbus
// port 502, says READY=1 once it is up and pings the watchdog from its event loop: a stopped loop
// stops the pings.
#include "sim/simchildprocess.h"
#include "tests/bridge/bridgetestsupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace hue3::bridgetest;

// The build installed into a prefix of the suite's own, once.
class ServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = new QTemporaryDir;
        ::chmod(QFile::encodeName(prefix_->path()).constData(), 0755); // the unit's user runs from it
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start("cmake", {"--install", HUE3_BUILD_DIR, "--prefix", prefix_->path()});
        installed_ = install.waitForFinished(60000) && install.exitCode() == 0;
        installLog_ = install.readAll();
    }
    static void TearDownTestSuite() {
        delete prefix_;
        prefix_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(installed_) << installLog_.toStdString(); }

    static QString unitPath() { return prefix_->filePath("lib/systemd/system/hue3-bridge@.service"); }

    // The unit's KEY= line with the instance's configuration in place of /etc/hue3/%i.ini.
    static QStringList command(const QString& key, const QString& config) {
        QFile f(unitPath());
        f.open(QIODevice::ReadOnly);
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n'))
            if (line.startsWith(key + "="))
                return line.mid(key.size() + 1).replace("/etc/hue3/%i.ini", config).split(' ');
        return {};
    }

    static inline QTemporaryDir* prefix_ = nullptr;
    static inline bool installed_ = false;
    static inline QByteArray installLog_;
};

TEST_F(ServiceTest, systemdAnalyzeVerifiesTheInstalledUnitAndItsManPage) {
    QProcess verify;
    verify.setProcessChannelMode(QProcess::MergedChannels);
    // Documentation=man:hue3-bridge(1) is looked up with man: the installed page, not the system's.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MANPATH", prefix_->filePath("share/man"));
    verify.setProcessEnvironment(env);
    verify.start("systemd-analyze", {"verify", unitPath()});
    ASSERT_TRUE(verify.waitForFinished(30000));
    const QByteArray out = verify.readAll();
    EXPECT_EQ(verify.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.trimmed().isEmpty()) << out.toStdString(); // an unknown key is only a warning
}

// A datagram socket as systemd's notify socket: every message the service sends, with its time.
class NotifySocket {
public:
    explicit NotifySocket(const QString& path) {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(path);
        std::memcpy(a.sun_path, p.constData(), std::min<std::size_t>(p.size(), sizeof a.sun_path - 1));
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::chmod(p.constData(), 0777); // the service's user must be able to send
    }
    ~NotifySocket() { ::close(fd_); }
    bool bound() const { return bound_; }

    struct Message {
        std::string text;
        std::chrono::steady_clock::time_point at;
    };
    const std::vector<Message>& read() {
        char buf[4096];
        for (ssize_t n; (n = ::recv(fd_, buf, sizeof buf, 0)) > 0;)
            messages_.push_back(
                {std::string(buf, static_cast<std::size_t>(n)), std::chrono::steady_clock::now()});
        return messages_;
    }
    int count(const std::string& text) {
        int n = 0;
        for (const Message& m : read())
            n += m.text == text || m.text.rfind(text + "\n", 0) == 0;
        return n;
    }

private:
    int fd_ = -1;
    bool bound_ = false;
    std::vector<Message> messages_;
};

// The capabilities and users systemd gives the unit's processes (DynamicUser, AmbientCapabilities).
QStringList AsTheUnitsUser(const QStringList& command) {
    return QStringList{"--reuid=nobody",
                       "--regid=nogroup",
                       "--clear-groups",
                       "--inh-caps=-all,+net_bind_service",
                       "--ambient-caps=-all,+net_bind_service",
                       "--bounding-set=-all,+net_bind_service",
                       "--no-new-privs",
                       "--"} +
           command;
}

QString StatusField(qint64 pid, const QString& field) {
    QFile f(QString("/proc/%1/status").arg(pid));
    f.open(QIODevice::ReadOnly);
    const QRegularExpression re("^" + field + ":\\s*(\\S+)", QRegularExpression::MultilineOption);
    return re.match(QString::fromUtf8(f.readAll())).captured(1);
}

TEST_F(ServiceTest, theUnitsCommandRunsUnprivilegedWithCredentialsNotifiesAndFeedsTheWatchdog) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the unit's command as nobody with setpriv";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);

    // The broker takes only the right password.
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString passwd = dir.filePath("passwd");
    ASSERT_EQ(QProcess::execute("mosquitto_passwd", {"-b", "-c", passwd, "hue3", "right"}), 0);
    QFile::setPermissions(passwd, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start("allow_anonymous false\npassword_file " + passwd.toUtf8() + "\n"));
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0"}));

    // The configured password file is root's alone (nobody cannot open it) and holds a wrong one; the
    // credential of its name is the service's, read-only, as systemd lays it out.
    const QString own = dir.filePath("etc");
    ASSERT_TRUE(QDir().mkpath(own));
    WriteFile(own + "/mqtt.password", "wrong\n");
    QFile::setPermissions(own + "/mqtt.password", QFile::ReadOwner | QFile::WriteOwner);
    const QString credentials = dir.filePath("credentials");
    ASSERT_TRUE(QDir().mkpath(credentials));
    WriteFile(credentials + "/mqtt.password", "right\n");
    for (const QString& p : {credentials + "/mqtt.password", credentials}) {
        ASSERT_EQ(::chown(QFile::encodeName(p).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        ::chmod(QFile::encodeName(p).constData(), p == credentials ? 0500 : 0400);
    }
    // Port 502 on an address of loopback's own (127.0.0.0/8): no other test's listener is in its way.
    const QString modbusHost = QString("127.0.%1.%2").arg(getpid() % 250 + 1).arg(getpid() / 250 % 250 + 1);
    const QString config = dir.filePath("line3.ini");
    WriteFile(config, "[mqtt]\nhost = 127.0.0.1\nport = " + QByteArray::number(broker.port) +
                          "\nusername = hue3\npassword_file = " + own.toUtf8() + "/mqtt.password\n" +
                          "[modbus]\nlisten = " + modbusHost.toUtf8() + "\nport = 502\n" +
                          SensorSection("a", sim.ports[0]));
    ::chmod(QFile::encodeName(config).constData(), 0644);

    NotifySocket notify(dir.filePath("notify"));
    ASSERT_TRUE(notify.bound());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CREDENTIALS_DIRECTORY", credentials);
    env.insert("NOTIFY_SOCKET", dir.filePath("notify"));
    env.insert("WATCHDOG_USEC", "400000");

    const QStringList pre = command("ExecStartPre", config);
    const QStringList start = command("ExecStart", config);
    ASSERT_FALSE(pre.isEmpty());
    ASSERT_FALSE(start.isEmpty());
    QProcess check;
    check.setProcessEnvironment(env);
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start("setpriv", AsTheUnitsUser(pre));
    ASSERT_TRUE(check.waitForFinished(10000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();

    QProcess bridge;
    bridge.setProcessEnvironment(env);
    bridge.start("setpriv", AsTheUnitsUser(start));
    ASSERT_TRUE(bridge.waitForStarted(5000));
    QString log;
    auto logSoFar = [&] { return log += QString::fromUtf8(bridge.readAllStandardError()); };
    ASSERT_TRUE(WaitUntil([&] { return notify.count("READY=1") == 1; }, 10)) << logSoFar().toStdString();
    // Up means up: the Modbus port takes a client the moment READY=1 arrived.
    QTcpSocket modbus;
    modbus.connectToHost(modbusHost, 502);
    EXPECT_TRUE(modbus.waitForConnected(2000)) << logSoFar().toStdString();
    // setpriv ran the bridge in its own place: the process is the unit's user with one capability.
    EXPECT_EQ(StatusField(bridge.processId(), "Uid").toUInt(), nobody->pw_uid);
    EXPECT_EQ(StatusField(bridge.processId(), "CapEff").toULongLong(nullptr, 16), 1ull << 10);
    ASSERT_TRUE(WaitUntil([&] { return logSoFar().contains("connected as"); }, 10)) << log.toStdString();
    EXPECT_FALSE(log.contains("refused")) << log.toStdString();

    // Pings every 0.2 s while the loop runs; none while it is stopped; again once it goes on.
    Sleep(1.5);
    const int running = notify.count("WATCHDOG=1");
    EXPECT_GE(running, 4);
    ::kill(static_cast<pid_t>(bridge.processId()), SIGSTOP);
    Sleep(0.2); // a ping already sent may still be in the socket
    const int stoppedAt = notify.count("WATCHDOG=1");
    Sleep(1.5);
    EXPECT_EQ(notify.count("WATCHDOG=1"), stoppedAt);
    ::kill(static_cast<pid_t>(bridge.processId()), SIGCONT);
    EXPECT_TRUE(WaitUntil([&] { return notify.count("WATCHDOG=1") > stoppedAt; }, 2));

    bridge.terminate();
    ASSERT_TRUE(bridge.waitForFinished(15000));
    EXPECT_EQ(bridge.exitCode(), 0) << logSoFar().toStdString();
    EXPECT_EQ(notify.count("STOPPING=1"), 1);
}

} // namespace
