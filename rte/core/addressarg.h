// SPDX-License-Identifier: Apache-2.0
// Numbers and serial lines as command lines and lists write them: pure text rules, shared by the
// programs and the headless tools (the rest of a line's name is link/sensorline.h).
#pragma once

#include <string>
#include <vector>

// The value of a text of decimal digits only, or -1 for any other text and for a value above limit
// (a long run of digits does not overflow).
long DecimalValue(const std::string& text, long limit);

// A COM port number from 1 to 255 (port set, device empty) or a device path (device set, port 0).
// False for anything else (0, 256, an empty text).
bool ParseSerialArg(const std::string& text, int& port, std::string& device);

// The words of text between blanks and tabs (a line of a list, a serial line's "DEVICE BAUD").
std::vector<std::string> BlankSeparatedWords(const std::string& text);
