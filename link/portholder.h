// SPDX-License-Identifier: Apache-2.0
// Who holds a serial device, where the system tells: a port that cannot be opened because another
// program has it says which program, so that the user knows where to go (the bridge's engineering
// port, for one).
#pragma once

#include "link/sensorline.h"

#include <string>

// "NAME, PID N" of another process that has device open, or empty where nothing tells.
std::string SerialPortHolder(const std::string& device);

// The text for a failed open of line: its error text, for a serial port in use by a process the
// system names "Cannot open port (in use by NAME, PID N)".
std::string OpenErrorText(const SensorLine& line, int code);
