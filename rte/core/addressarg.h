// Sensor addresses as command lines and lists write them: HOST:PORT (also [IPv6]:PORT) for TCP/IP,
// a COM port number or a device path for RS-232. Pure text rules, shared by the programs and the
// headless tools.
#pragma once

#include <string>

// HOST:PORT, also [IPv6]:PORT (host without the brackets). False unless PORT is a number up to 65535
// and HOST is not empty.
bool SplitHostPort(const std::string& text, std::string& host, std::string& port);

// A COM port number from 1 to 255 (port set, device empty) or a device path (device set, port 0).
// False for anything else (0, 256, an empty text).
bool ParseSerialArg(const std::string& text, int& port, std::string& device);
