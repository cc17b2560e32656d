// SPDX-License-Identifier: Apache-2.0
// The command line both programs share: where the first connection attempt goes, help and version.
#pragma once

#include <string>

struct ProgramOptions {
    bool help = false;
    bool version = false;
    std::string error;   // a bad option: shown with the usage, exit code 2
    std::string tcpHost; // --tcp HOST:PORT
    std::string tcpPort;
    int serialPort = 0;       // --serial N
    std::string serialDevice; // --serial /dev/ttyUSB0 (reached as COM port 1)
};

ProgramOptions ParseProgramOptions(int argc, char** argv);

// The usage text of a program: its executable name and a line on what it is.
// extraOptions: lines of options only that program has, in the layout of the others.
std::string ProgramUsage(const std::string& program, const std::string& purpose, const std::string& configDir,
                         const std::string& extraOptions = {});

// Answers --help, --version and a bad command line on stdout or stderr. Returns the exit code, or -1
// when the program is to start.
int AnswerInfoOptions(const ProgramOptions& options, int argc, char** argv, const std::string& program,
                      const std::string& title, const std::string& purpose,
                      const std::string& extraOptions = {});
