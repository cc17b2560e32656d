// SPDX-License-Identifier: Apache-2.0
// hue3-sensor-sim as a child process of a test or benchmark, for the many-sensor form: started with
// its arguments, ready once it announced its sensors, ended with SIGTERM when the object goes.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

#include <string>
#include <vector>

class SimChildProcess {
public:
    // The executable beside the calling one; false when it did not announce itself in time.
    bool start(const QStringList& args, int timeoutMs = 10000) {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(QCoreApplication::applicationDirPath() + "/hue3-sensor-sim", args);
        if (!process_.waitForStarted(timeoutMs)) return false;
        QByteArray out;
        QDeadlineTimer deadline(timeoutMs);
        while (!out.contains('\n')) {
            if (deadline.hasExpired() ||
                !process_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                return false;
            out += process_.readAllStandardOutput();
        }
        rest_ = out.mid(out.indexOf('\n') + 1);
        return parse(QString::fromUtf8(out.left(out.indexOf('\n'))));
    }
    // What it printed after its announcement (the --trace lines), so far.
    QByteArray output() {
        rest_ += process_.readAllStandardOutput();
        return rest_;
    }
    // Ends it (SIGTERM) and waits, so that output() holds everything it printed.
    void stop() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(1000);
    }
    qint64 pid() const { return process_.processId(); }
    ~SimChildProcess() {
        if (process_.state() != QProcess::NotRunning) stop();
    }

    // TCP sensors: their ports; serial sensors: their devices, in the order of the announcement.
    std::vector<int> ports;
    std::vector<std::string> devices;

private:
    // "hue3-sensor-sim listening on [N sensors: ]ADDRESS[; ADDRESS...]", each address
    // "tcp HOST:PORT" and/or "pty LINK (DEVICE, RATE)".
    bool parse(const QString& line) {
        const QString prefix = "hue3-sensor-sim listening on ";
        if (!line.startsWith(prefix)) return false;
        QString list = line.mid(prefix.size());
        if (const int colon = list.indexOf("sensors: "); colon >= 0) list = list.mid(colon + 9);
        for (const QString& address : list.split("; ")) {
            if (const int tcp = address.indexOf("tcp "); tcp >= 0)
                ports.push_back(address.mid(tcp + 4).section(' ', 0, 0).section(':', -1).toInt());
            if (const int pty = address.indexOf("pty "); pty >= 0)
                devices.push_back(address.mid(pty).section('(', 1).section(',', 0, 0).toStdString());
        }
        return !ports.empty() || !devices.empty();
    }

    QProcess process_;
    QByteArray rest_;
};
