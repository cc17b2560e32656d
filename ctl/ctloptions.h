// SPDX-License-Identifier: Apache-2.0
// hue3ctl's command line: where the sensors are, the command and its arguments.
#pragma once

#include <string>
#include <vector>

namespace ctl {

enum class Command { None, Version, Get, Send, Diff, Frames, Separation };

// Exit codes; with several sensors the worst (highest) of them.
enum ExitCode : int {
    kExitOk = 0,
    kExitDifferent = 1, // diff found differences; separation found a pair at risk
    kExitUsage = 2,     // a wrong command line or sensor list
    kExitLine = 3,      // no sensor, or a line error: no answer, a short answer, closed
    kExitReadBack = 4,  // the read-back after send differs
    kExitFile = 5,      // a file that cannot be read or written
};

struct CtlOptions {
    bool help = false;
    bool version = false;
    std::string error; // a wrong command line: shown with the usage, exit code 2

    std::string tcp;     // --tcp HOST:PORT
    std::string serial;  // --serial N|DEVICE
    std::string baud;    // --baud N: the rate of --serial
    std::string sensors; // --sensors LIST
    std::string config;  // --config BRIDGE.ini: the sensors of a hue3-bridge configuration

    Command command = Command::None;
    std::vector<std::string> operands; // FILE for get, send and separation, A and B for diff
    bool eeprom = false;
    int count = 0; // frames: 0 = until interrupted
    bool csv = false;
    bool json = false;
    int margin = 10; // separation: the room between two circles under which a pair is close
    bool marginGiven = false;

    // diff of two files and separation of a file need no sensor.
    bool needsSensor() const;
    // Many sensors, from --sensors or --config.
    bool manySensors() const { return !sensors.empty() || !config.empty(); }
};

// The arguments without the program name.
CtlOptions ParseCtlOptions(const std::vector<std::string>& args);

const char* CommandName(Command command); // "get", ...
std::string CtlUsage();
extern const char* const kCtlTitle; // --version

// The word that stands for the addressed sensor in diff.
inline constexpr const char* kSensorOperand = "sensor";

} // namespace ctl
