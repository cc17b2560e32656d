// SPDX-License-Identifier: Apache-2.0
// A bridge with an engineering port in front of one sensor, for the tests of the port: the real
// hue3-bridge, the sensor reached over loopback TCP or the simulator's paced pseudo-terminal.
#pragma once

#include "bridgetestsupport.h"
#include "common/core/commandline.h"
#include "sim/simserver.h"
#include "tests/support/simline.h"

#include <gtest/gtest.h>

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

// A GUI program's fixture (Base: its in-process fixture with the simulator) whose program reaches the
// sensor through a bridge's engineering port, the bridge on the line of the test's parameter.
template <class Base>
class ThroughEngineeringPort : public Base, public ::testing::WithParamInterface<SensorLineKind> {
protected:
    SimServerOptions serverOptions() override {
        SimServerOptions options;
        if (this->GetParam() == SensorLineKind::Tcp) {
            options.tcp = true;
            options.tcpPort = 0;
        } else {
            options.ptyPath = hue3::test::SimLinePath(this->dir);
            options.baud = 19200;
        }
        return options;
    }
    void beforeStart() override {
        ASSERT_TRUE(bridge.start(
            SensorLineKey(this->GetParam(), this->server.tcpPort(), hue3::test::SimLinePath(this->dir))))
            << bridge.log().toStdString();
    }
    ProgramOptions startOptions() override {
        ProgramOptions o;
        o.tcpHost = "127.0.0.1";
        o.tcpPort = std::to_string(bridge.port);
        return o;
    }

    EngineeringBridge bridge;
};

} // namespace hue3::bridgetest
