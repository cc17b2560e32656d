// SPDX-License-Identifier: Apache-2.0
// hue3ctl: the command line for one Hue3 sensor or a line of them.
#include "ctl/ctloptions.h"
#include "ctl/ctlrun.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // before --help: it names the files read beside the program
    std::vector<std::string> args(argv + 1, argv + argc);
    const ctl::CtlOptions options = ctl::ParseCtlOptions(args);
    if (!options.error.empty()) {
        // One line, as every error of this program; --help has the rest.
        std::fprintf(stderr, "hue3ctl: %s (hue3ctl --help shows the usage)\n", options.error.c_str());
        return ctl::kExitUsage;
    }
    if (options.help) {
        std::fputs(ctl::CtlUsage().c_str(), stdout);
        return ctl::kExitOk;
    }
    if (options.version) {
        std::printf("%s\n", ctl::kCtlTitle);
        return ctl::kExitOk;
    }
#ifdef SIGPIPE
    // A reader that goes away (frames | head -1) is a write error that ends the command with its line,
    // not a signal that ends it without one (Qt's sockets ignore the signal anyway, once one is made).
    std::signal(SIGPIPE, SIG_IGN);
#endif
    return ctl::RunCtl(options);
}
