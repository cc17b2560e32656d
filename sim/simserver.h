// SPDX-License-Identifier: Apache-2.0
// Runs a simulated sensor on TCP and/or a pseudo-terminal, served from a SimLoop: by default one of
// its own on its own thread, so a test can start it in-process and look at what it received. Needs
// a QCoreApplication for TCP.
#pragma once

#include "sim/faults.h"
#include "sim/simulatedsensor.h"

#include <memory>
#include <mutex>
#include <string>

class TcpRunner;
class PtyRunner;
class SimLoop;

struct SimServerOptions {
    bool tcp = false;
    std::string tcpHost = "127.0.0.1";
    uint16_t tcpPort = 10001; // 0 = any free port
    std::string ptyPath;      // empty = no serial line
    int baud = 0;             // line rate of the pseudo-terminal; 0 = unpaced
};

class SimServer {
public:
    // loop: shared with other servers and outliving this one; null for a loop of its own.
    explicit SimServer(SimulatedSensor& sensor, SimLoop* loop = nullptr);
    ~SimServer();

    bool start(const SimServerOptions& options, std::string& error);
    void stop();

    uint16_t tcpPort() const;
    std::string ptyDevice() const;

    void setFaults(const FaultPlan& faults);
    FaultPlan faults() const;
    // Unasked bytes on every connection and the serial line, now.
    void sendUnasked(std::size_t count);
    // The sensor drops off now: every TCP connection is reset (the server still listens) and the
    // serial line hangs up, its device gone. Returns when done.
    void hangUp();
    // The serial line comes back (an adapter plugged in again) at the same link path, on a new device.
    bool replug(std::string& error);

    SimulatedSensor& sensor() { return sensor_; }

private:
    SimLoop& loop();

    SimulatedSensor& sensor_;
    SimLoop* sharedLoop_;
    std::unique_ptr<SimLoop> ownLoop_;
    mutable std::mutex faultsMutex_;
    FaultPlan faults_;
    SimServerOptions options_;
    std::unique_ptr<TcpRunner> tcp_;
    std::unique_ptr<PtyRunner> pty_;
};
