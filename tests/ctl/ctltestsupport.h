// SPDX-License-Identifier: Apache-2.0
// Running the real hue3ctl as a child process, as a script would, and reading what it printed.
#pragma once

#include "link/codec.h"
#include "link/parameterfile.h"
#include "sim/simserver.h"
#include "tests/support/filebytes.h"
#include "tests/support/processrun.h"

#include <QCoreApplication>
#include <QTcpServer>

#include <array>
#include <string>
#include <vector>

namespace hue3::test {

// What hue3ctl printed, and its exit code.
using CtlResult = ProcessRun;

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
    return RunProcess(CtlPath(), args, input, timeoutMs);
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
