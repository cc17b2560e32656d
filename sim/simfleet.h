// SPDX-License-Identifier: Apache-2.0
// Many simulated sensors in one process, all served from one SimLoop. Sensor k (1 to count) has a
// model, RAM and EEPROM of its own and is reached at the k-th address derived from the options of
// a single sensor: the k-th port of a range, its own link path and EEPROM file.
#pragma once

#include "sim/faults.h"
#include "sim/sensormodel.h"
#include "sim/simloop.h"
#include "sim/simserver.h"
#include "sim/simulatedsensor.h"

#include <memory>
#include <string>
#include <vector>

inline constexpr int kMaxSensors = 256;

struct SimFleetOptions {
    int count = 1;
    SimServerOptions server; // as for one sensor: the first port, the link path
    std::string eepromFile;  // as for one sensor; empty = no file
    std::string versionText;
    SceneSettings scene = DefaultScene(); // sensor k starts k - 1 targets further on
    FaultPlan faults;
    int faultSensor = 0; // the one sensor the faults hit (1 to count); 0 = every sensor
    // All sensors or none; otherwise a sensor that cannot start (its port taken, ...) is left out
    // with its reason and the others serve.
    bool allOrNone = true;
};

// The file or link path of sensor k of count: path itself for a single sensor, otherwise "-k" put
// before the extension ("sim.eeprom" -> "sim-2.eeprom", "/tmp/tty" -> "/tmp/tty-2").
std::string NumberedPath(const std::string& path, int k, int count);
// The transports of sensor k: port + k - 1 (0 stays 0: a free port each) and the numbered link.
SimServerOptions SensorServerOptions(const SimServerOptions& first, int k, int count);

class SimFleet {
public:
    explicit SimFleet(SimLoop::Where where = SimLoop::Where::OwnThread);
    ~SimFleet();

    // With allOrNone, on an error (a port in use, ...) every one started is stopped again; without,
    // false only when no sensor serves. error: the first sensor's reason.
    bool start(const SimFleetOptions& options, std::string& error);
    void stop();

    int size() const { return static_cast<int>(servers_.size()); }
    // k from 1 to size().
    SimulatedSensor& sensor(int k) { return *sensors_.at(static_cast<std::size_t>(k - 1)); }
    SimServer& server(int k) { return *servers_.at(static_cast<std::size_t>(k - 1)); }
    // Why sensor k does not serve ("sensor K: reason"), or empty when it does.
    const std::string& failure(int k) const { return failures_.at(static_cast<std::size_t>(k - 1)); }
    // Where sensor k is reached: "tcp HOST:PORT", "pty PATH (DEVICE, BAUD)" or both joined by "and".
    std::string address(int k) const;
    // Sensor k in a word: its TCP address, or its link path without TCP.
    std::string name(int k) const;

private:
    SimLoop loop_;
    std::vector<SimServerOptions> transports_;
    // Sensors outlive the servers that call them.
    std::vector<std::unique_ptr<SimulatedSensor>> sensors_;
    std::vector<std::unique_ptr<SimServer>> servers_;
    std::vector<std::string> failures_;
};
