// SPDX-License-Identifier: Apache-2.0
// The frame of the calibration tool: start-up, the event loop and shutdown.
#pragma once

#include <string>

struct ProgramOptions;

namespace calib {

extern const char* const kCalibResourceFile;
extern const char* const kCalibTitle;

// Program entry: 0 after a normal end, -1 when the resource file or a panel cannot be loaded,
// 2 for a bad command line.
int RunCalib(int argc, char** argv);

// The steps of RunCalib, for tests that drive the tool without its own event loop. StartCalib loads
// the panels, initialises and makes the first connection attempt: 0, or -1 when the resource file
// or a panel cannot be loaded.
int StartCalib(const std::string& resourceFile, const ProgramOptions& options);
int LoadCalibPanels(const std::string& resourceFile);
void InitVars();
void ShutdownCalib(); // closes the link and discards the panels

void ShowLogo(int variant);

} // namespace calib
