// One line on standard error per thing that changed, with the UTC time: what journald or a terminal
// shows. Never a frame, never a password.
#pragma once

#include <string>

void BridgeLog(const std::string& line);
