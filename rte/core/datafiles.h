// SPDX-License-Identifier: Apache-2.0
// Where a program finds the files it ships with (panel resource files, pictures) and whether it runs
// as an installed copy. In the build tree they lie beside the executable; an installed copy has them
// in its data directory (share/hue3 beside bin/), found relative to the executable so that any
// installation prefix works.
#pragma once

#include <string>

// The installed data directory of a program in dir: <dir>/../share/hue3 (as laid out at install time).
std::string InstalledDataDir(const std::string& programDir);

// True when the program directory is the bin/ of an installation: its data directory exists.
bool IsInstalledCopy();

// The file beside the program when it is there, else in the installed data directory when it is
// there; otherwise the path beside the program, so that a report names the usual place.
std::string FindDataFile(const std::string& name);
