// SPDX-License-Identifier: Apache-2.0
// The sensors hue3ctl talks to: one from --tcp or --serial, or many from a list file, one sensor a
// line ("NAME tcp HOST:PORT" or "NAME serial DEVICE|N [BAUD]", '#' starts a comment), or from a
// hue3-bridge configuration.
#pragma once

#include "link/sensorsession.h"

#include <string>
#include <vector>

namespace ctl {

struct SensorEntry {
    std::string name; // empty for the one sensor of --tcp or --serial
    SensorLine address;
    std::string label; // "127.0.0.1:10001", "[::1]:10001", "/dev/ttyUSB0", "COM2 (/dev/ttyS1)"
};

// A sensor from its line: "tcp HOST:PORT" or "serial DEVICE|N [BAUD]", where N is a COM port number
// (1-255, through comports.ini); false with the reason.
bool LineEntry(const std::string& lineText, SensorEntry& entry, std::string& error);

// Why a NAME cannot name a sensor, or empty. A name becomes a file name (NAME.dat) inside the output
// folder, so it must not leave that folder or hide in it: no path separators, no "..", no control
// characters, no leading dot.
std::string NameProblem(const std::string& name);

struct SensorList {
    std::vector<SensorEntry> sensors;
    std::string error; // "FILE:LINE: reason", or what kept the file from being read
    int exitCode = 0;  // 0, 2 for a line that is wrong, 5 for a file that cannot be read
};

// The list's text; file names the list in errors.
SensorList ParseSensorList(const std::string& text, const std::string& file);
SensorList ReadSensorList(const std::string& path);

// The sensors of a hue3-bridge configuration: its [sensor NAME] sections, read as the bridge reads them
// (a wrong one is refused with its line), by their names and lines. Its other sections are the
// bridge's alone (hue3-bridge --check-config checks them).
SensorList ParseBridgeSensors(const std::string& text, const std::string& file);
SensorList ReadBridgeSensors(const std::string& path);

} // namespace ctl
