// Where a program keeps the files that outlive a run (address history, start-up path): its own
// directory, or the user's data directory when that one cannot be written (an installed copy).
#pragma once

#include <string>

std::string GetConfigDir();
