// SPDX-License-Identifier: Apache-2.0
// The frame of the operator program: start-up, the event loop and shutdown.
#pragma once

#include <string>

// Program entry: 0 after a normal end, -1 when the resource file or a panel cannot be loaded,
// 2 for a bad command line.
int RunVoruv(int argc, char** argv);

struct ProgramOptions;

// The steps of RunVoruv, for tests that drive the program without its own event loop.
// StartVoruv loads the panels, initialises and makes the first connection attempt: 0, or -1 when the
// resource file or a panel cannot be loaded.
int StartVoruv(const std::string& resourceFile, const ProgramOptions& options);
int LoadVoruvPanels(const std::string& resourceFile);
void InitVars();
void ShutdownVoruv(); // closes the link and discards the panels
void DiscardVoruvPanels();

void ShowLogo(int variant);

extern const char* const kVoruvResourceFile;
extern const char* const kVoruvTitle;
