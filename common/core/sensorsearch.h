// SPDX-License-Identifier: Apache-2.0
// The search for a sensor: the connection check on every serial device present and on every
// address of the history, one after the other, until one answers.
#pragma once

#include "common/core/sensorprobe.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// What the search tries, in order: the devices of COM ports 1 to comportCount that exist, then the
// other serial devices the system lists, then each history address at tcpPort, then the address of
// the connection in force (currentHost at currentPort) when it is not among them.
std::vector<ProbeTarget> SensorSearchTargets(int comportCount, const std::vector<std::string>& history,
                                             int tcpPort, const std::string& currentHost = {},
                                             int currentPort = 0);

struct SearchLimits {
    double serialSeconds = 2.0; // the limits of the connection check
    double tcpSeconds = 5.0;
};

struct SearchOutcome {
    int found = -1; // index of the first target that answered; -1 for none
    std::string version;
    bool cancelled = false;
};

// Checks the targets in order. onCheck(index) is called before each check (for the progress shown);
// cancelled() is looked at while every check waits, so a cancel ends the search at once.
SearchOutcome SearchSensor(const std::vector<ProbeTarget>& targets, const SearchLimits& limits,
                           const std::function<void(std::size_t index)>& onCheck,
                           const std::function<bool()>& cancelled);
