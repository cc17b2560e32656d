// SPDX-License-Identifier: Apache-2.0
// The command line of hue3-sensor-sim.
#pragma once

#include "sim/faults.h"
#include "sim/sensormodel.h"
#include "sim/simserver.h"

#include <optional>
#include <string>
#include <vector>

struct SimCommandLine {
    SimServerOptions server;
    std::string eepromFile;
    std::string versionText;
    std::optional<std::vector<ColourTarget>> sceneTargets;
    std::optional<double> dwellSeconds;
    std::optional<double> noise;
    FaultPlan faults;
    int count = 1;          // sensors in this process
    int faultSensor = 0;    // the only sensor the faults hit; 0 = every sensor
    bool trace = false;     // one line per received request frame on stdout
    bool allOrNone = false; // a sensor that cannot start ends the simulator instead of being left out
    bool help = false;
};

// args without the program name. False with the reason on a bad command line.
bool ParseSimCommandLine(const std::vector<std::string>& args, SimCommandLine& out, std::string& error);
std::string SimUsage();
