// SPDX-License-Identifier: Apache-2.0
#include "link/transportbackends.h"

// Picks the backend by the line's kind: Serial uses device and baud, anything else goes to TCP,
// which alone takes the connect timeout.
std::unique_ptr<SensorTransport> MakeTransport(const SensorLine& line, int connectTimeoutMs,
                                               QObject* parent) {
    if (line.kind == SensorLine::Serial)
        return MakeSerialTransport(QString::fromStdString(line.device), line.baud, parent);
    return MakeTcpTransport(QString::fromStdString(line.host), line.port, connectTimeoutMs, parent);
}
