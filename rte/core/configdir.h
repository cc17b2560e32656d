// SPDX-License-Identifier: Apache-2.0
// Where a program keeps the files that outlive a run (address history, start-up path): its own
// directory, or the user's data directory for an installed copy and when the program directory
// cannot be written.
#pragma once

#include <string>

std::string GetConfigDir();
