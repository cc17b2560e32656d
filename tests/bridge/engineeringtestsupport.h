// A bridge with an engineering port in front of one sensor, for the tests of the port: the real
// hue3-bridge, the sensor reached over loopback TCP or the simulator's paced pseudo-terminal.
#pragma once

#include "bridgetestsupport.h"

#include <string>

namespace hue3::bridgetest {

enum class SensorLineKind { Tcp, Pty };

inline const char* LineName(SensorLineKind kind) {
    return kind == SensorLineKind::Tcp ? "tcp" : "pty";
}

// "tcp = 127.0.0.1:PORT" or "serial = DEVICE 19200".
inline QByteArray SensorLineKey(SensorLineKind kind, int tcpPort, const std::string& device) {
    if (kind == SensorLineKind::Tcp) return "tcp = 127.0.0.1:" + QByteArray::number(tcpPort) + "\n";
    return "serial = " + QByteArray::fromStdString(device) + " 19200\n";
}

class EngineeringBridge {
public:
    // One sensor s1 on line with an engineering port; out: the [mqtt] section, or none for a
    // [modbus] of a free port of its own.
    bool start(const QByteArray& line, const QByteArray& out = {}) {
        port = FreePort();
        do // a port just freed may be the next one handed out
            modbusPort = FreePort();
        while (modbusPort == port);
        QByteArray ini = out.isEmpty() ? "[modbus]\nport = " + QByteArray::number(modbusPort) + "\n" : out;
        ini += "[sensor s1]\n" + line + "engineering = " + QByteArray::number(port) + "\n";
        if (!process.start(ini)) return false;
        return WaitUntil([&] { return process.log().contains("s1") && process.log().contains(": online ("); },
                         15);
    }
    QString log() { return process.log(); }

    BridgeProcess process;
    int port = 0;
    int modbusPort = 0;
};

} // namespace hue3::bridgetest
