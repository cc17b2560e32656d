// SPDX-License-Identifier: Apache-2.0
// COM port numbers to serial devices. A number reaches a device through the settings file
// "comports.ini" (lines "N=/dev/path"); a number without an entry uses the usual device of that number
// (/dev/ttyS<N-1> here, COM<N> on Windows).
#pragma once

#include <string>
#include <vector>

// Where "comports.ini" is read, the first file holding a number's entry giving its device: the program
// directory in a build tree; for an installed copy the user's configuration folder, then the machine's
// (/etc/hue3), never the folder of the executables, which belongs to the package.
std::vector<std::string> ComPortsFiles();
// The same as text for a program's help: "A, then B".
std::string ComPortsFilesText();

// COM port numbers run from 1 to this.
inline constexpr int kMaxComPort = 255;

// The device path a port number maps to, for opening and for display in port selectors.
std::string ComPortDevice(int port);
// The devices of ports 1 to kMaxComPort (COM1 first), with one read of the settings files.
std::vector<std::string> ComPortDevices();
// Points a port number at a device for this run (a device named on the command line); it takes
// precedence over the settings file. An empty device removes the override.
void SetComPortDevice(int port, const std::string& device);
