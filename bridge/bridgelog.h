// SPDX-License-Identifier: Apache-2.0
// One line on standard error per thing that changed, with the UTC time: what journald or a terminal
// shows. Never a frame, never a password. When standard error is the journal, each line starts with
// its syslog priority instead of the time (the journal keeps its own), so that a failure shows as one.
#pragma once

#include <string>

enum class LogPriority { Error = 3, Warning = 4, Info = 6 };

void BridgeLog(const std::string& line, LogPriority priority = LogPriority::Info);

// "<3>" and the like when standard error is the journal, else empty: for the lines the program writes
// before its log starts (a refused configuration).
std::string JournalPrefix(LogPriority priority);
