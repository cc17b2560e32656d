// The simulated sensor's serial line: a pseudo-terminal whose device a fixed path links to, served
// from a thread of its own. The only part of the simulated sensor that needs a POSIX system.
#pragma once

#include "sim/faults.h"
#include "sim/simulatedsensor.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class PtyRunner {
public:
    PtyRunner(SimulatedSensor& sensor, std::function<FaultPlan()> faults);
    ~PtyRunner();
    // Opens a pseudo-terminal in raw mode and makes linkPath a link to its device (a stale link is
    // replaced; any other file is left alone and refused). baud 0 moves bytes unpaced.
    bool start(const std::string& linkPath, int baud, std::string& error);
    void stop();
    const std::string& device() const { return device_; }
    // Queues count unasked bytes and returns at once (they leave at the line rate).
    void sendUnasked(std::size_t count);

private:
    void run(int baud);
    void wake();

    SimulatedSensor& sensor_;
    std::function<FaultPlan()> faults_;
    std::string linkPath_;
    std::string device_;
    int master_ = -1;
    int slave_ = -1; // kept open so the line stays up while the PC has the port closed
    int wakePipe_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex unaskedMutex_;
    std::size_t unaskedRequested_ = 0;
};
