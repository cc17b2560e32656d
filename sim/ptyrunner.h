// SPDX-License-Identifier: Apache-2.0
// The simulated sensor's serial line: a pseudo-terminal whose device a fixed path links to, served
// from a SimLoop that other sensors may share. The only part of the simulated sensor that needs a
// POSIX system.
#pragma once

#include "sim/faults.h"
#include "sim/simulatedsensor.h"

#include <functional>
#include <string>

class SimLoop;
class PtyLine;

class PtyRunner {
public:
    PtyRunner(SimulatedSensor& sensor, std::function<FaultPlan()> faults, SimLoop& loop);
    ~PtyRunner();
    // Opens a pseudo-terminal in raw mode and makes linkPath a link to its device (a stale link is
    // replaced; any other file is left alone and refused). The link goes with the line: at stop, or
    // when the fault plan hangs the line up. baud 0 moves bytes unpaced.
    bool start(const std::string& linkPath, int baud, std::string& error);
    void stop();
    const std::string& device() const { return device_; }
    // Queues count unasked bytes and returns at once (they leave at the line rate).
    void sendUnasked(std::size_t count);

private:
    SimulatedSensor& sensor_;
    std::function<FaultPlan()> faults_;
    SimLoop& loop_;
    PtyLine* line_ = nullptr; // lives in the loop's thread
    std::string device_;
};
