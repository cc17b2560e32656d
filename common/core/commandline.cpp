// SPDX-License-Identifier: Apache-2.0
#include "common/core/commandline.h"

#include "link/sensorline.h"
#include "rte/core/addressarg.h"
#include "rte/core/comports.h"
#include "rte/core/configdir.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

// Parsing goes on after a bad option, and a later error replaces an earlier one, so the last one
// found is reported.
ProgramOptions ParseProgramOptions(int argc, char** argv) {
    ProgramOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that lacks its value fails the tests below and ends as unknown: "--tcp" as the
        // last word gives "unknown option: --tcp".
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--tcp" && hasValue) {
            SensorLine line;
            std::string why;
            // ++i takes the value along with its option, so the loop does not read it as an option
            // of its own.
            if (ParseTcpTarget(argv[++i], line, why)) {
                o.tcpHost = line.host;
                // Made from the parsed number rather than copied from the argument, so the PORT
                // field gets plain digits.
                o.tcpPort = std::to_string(line.port);
            } else {
                o.error = "--tcp: " + why;
            }
        } else if (arg == "--serial" && hasValue) {
            // Fills the port number or the device path, depending on the form of the argument.
            if (!ParseSerialArg(argv[++i], o.serialPort, o.serialDevice))
                o.error = "--serial wants a COM port number from 1 to 255 or a device path";
        } else if (arg.rfind("-platform", 0) == 0 || arg.rfind("-style", 0) == 0) {
            ++i; // Qt's own options, taken by the application object
        } else {
            o.error = "unknown option: " + arg;
        }
    }
    // Tested after the loop, so the order of the two options does not matter; this message
    // replaces any earlier one.
    if (!o.tcpHost.empty() && (o.serialPort || !o.serialDevice.empty()))
        o.error = "--tcp and --serial exclude each other";
    return o;
}

std::string ProgramUsage(const std::string& program, const std::string& purpose, const std::string& configDir,
                         const std::string& extraOptions) {
    // extraOptions goes in without a separator, so each of its lines must bring its own line feed.
    return "Usage: " + program +
           " [--tcp HOST:PORT | --serial N|DEVICE] [--help] [--version]\n"
           "\n" +
           purpose +
           "\n"
           "\n"
           "  --tcp HOST:PORT   connect over TCP/IP to HOST:PORT at start (e.g. 127.0.0.1:10001)\n"
           "  --serial N        connect over RS-232 on COM port N (1-255) at start\n"
           "  --serial DEVICE   connect over RS-232 on that device (used as COM port 1)\n" +
           extraOptions +
           "  --help            show this text\n"
           "  --version         show the program version\n"
           "\n"
           "Without options the interface panel's settings hold: TCP/IP to 127.0.0.1:10001, where\n"
           "hue3-sensor-sim listens by default.\n"
           "\n"
           "COM port numbers reach devices through \"comports.ini\" (lines N=/dev/ttyUSB0), read from\n" +
           ComPortsFilesText() +
           "; a number without an entry uses /dev/ttyS<N-1>.\n"
           "The address history \"IPComboBoxHue3v60.ipa\" is kept in the program directory, or in the\n"
           "user's data directory for an installed copy or when the program directory cannot be\n"
           "written. Here: " +
           configDir + "\n";
}

int AnswerInfoOptions(const ProgramOptions& options, int argc, char** argv, const std::string& program,
                      const std::string& title, const std::string& purpose, const std::string& extraOptions) {
    // Returns before the Qt object below is made: a process may have only one application object,
    // and a program that is to start creates its own.
    if (!options.help && !options.version && options.error.empty()) return -1;
    QCoreApplication app(argc, argv);
    // A bad option is named first and the usage follows on stderr as well, which keeps stdout free
    // for help that was asked for.
    if (!options.error.empty()) std::fprintf(stderr, "%s: %s\n\n", program.c_str(), options.error.c_str());
    // Version goes before help: with both given, only the title is printed.
    if (options.version)
        std::printf("%s\n", title.c_str());
    else
        std::fputs(ProgramUsage(program, purpose, GetConfigDir(), extraOptions).c_str(),
                   options.error.empty() ? stdout : stderr);
    // A bad option gives 2 even when --help or --version was given with it.
    return options.error.empty() ? 0 : 2;
}
