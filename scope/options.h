// Command-line options of the operator program.
#pragma once

#include <string>

struct VoruvOptions {
    bool help = false;
    bool version = false;
    std::string error;   // a bad option: shown with the usage, exit code 2
    std::string tcpHost; // --tcp HOST:PORT
    std::string tcpPort;
    int serialPort = 0;       // --serial N
    std::string serialDevice; // --serial /dev/ttyUSB0 (reached as COM port 1)
};

VoruvOptions ParseVoruvOptions(int argc, char** argv);
std::string VoruvUsage(const std::string& configDir);
