// SPDX-License-Identifier: Apache-2.0
// The simulated sensor's TCP server, served from a SimLoop that other sensors may share.
#pragma once

#include "sim/faults.h"
#include "sim/simulatedsensor.h"

#include <functional>
#include <memory>
#include <string>

class SimLoop;
class TcpListener;

class TcpRunner {
public:
    TcpRunner(SimulatedSensor& sensor, std::function<FaultPlan()> faults, SimLoop& loop);
    ~TcpRunner();
    // Listens on host:port (0 = any free port); false with the reason when it cannot.
    bool start(const std::string& host, uint16_t port, std::string& error);
    void stop();
    uint16_t port() const { return port_; }
    // Sends count unasked bytes on every open connection; returns when they are written.
    void sendUnasked(std::size_t count);
    // Resets every open connection at once; the server goes on listening.
    void resetConnections();

private:
    SimulatedSensor& sensor_;
    std::function<FaultPlan()> faults_;
    SimLoop& loop_;
    TcpListener* listener_ = nullptr; // lives in the loop's thread
    uint16_t port_ = 0;
};
