// COM port numbers to serial devices. A number reaches a device through the settings file
// "comports.ini" in the program directory (lines "N=/dev/path"); a number without an entry uses the
// usual device of that number (/dev/ttyS<N-1> here, COM<N> on Windows).
#pragma once

#include <string>
#include <vector>

// COM port numbers run from 1 to this.
inline constexpr int kMaxComPort = 255;

// The device path a port number maps to, for opening and for display in port selectors.
std::string ComPortDevice(int port);
// The devices of ports 1 to kMaxComPort (COM1 first), with one read of the settings file.
std::vector<std::string> ComPortDevices();
// Points a port number at a device for this run (a device named on the command line); it takes
// precedence over the settings file. An empty device removes the override.
void SetComPortDevice(int port, const std::string& device);
