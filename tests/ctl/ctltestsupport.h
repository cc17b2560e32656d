// SPDX-License-Identifier: Apache-2.0
// Running the real hue3ctl as a child process, as a script would, and reading what it printed.
#pragma once

#include "link/codec.h"
#include "link/parameterfile.h"
#include "sim/simserver.h"
#include "tests/support/filebytes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace hue3::test {

struct CtlResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    double seconds = 0;
    std::vector<std::string> errLines() const { return SplitLines(err); }
    std::vector<std::string> outLines() const { return SplitLines(out); }

    static std::vector<std::string> SplitLines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }
};

// Starts the simulated sensor on a free loopback port; address is then what tells hue3ctl to reach it.
inline bool StartTcpSim(SimServer& server, QStringList& address, std::string& error) {
    SimServerOptions o;
    o.tcp = true;
    o.tcpPort = 0;
    if (!server.start(o, error)) return false;
    address = {"--tcp", QString::fromStdString("127.0.0.1:" + std::to_string(server.tcpPort()))};
    return true;
}

inline QString CtlPath() {
    return QCoreApplication::applicationDirPath() + "/hue3ctl";
}

inline CtlResult RunCtl(const QStringList& args, const QByteArray& input = {}, int timeoutMs = 30000) {
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(CtlPath(), args);
    CtlResult r;
    if (!p.waitForStarted(5000)) return r;
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        return r;
    }
    r.seconds = clock.nsecsElapsed() / 1e9;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

// A TCP port on loopback where nobody listens: a sensor that is not there.
inline int DeadPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

using Image = std::array<uint16_t, kImageWords>;

inline std::string FileText(const Image& image) {
    std::uint16_t words[parameterfile::kWords];
    std::copy(image.begin(), image.end(), words);
    return parameterfile::Text(words);
}

} // namespace hue3::test
