// SPDX-License-Identifier: Apache-2.0
// hue3-sensor-sim: simulated Hue3 sensors on TCP and/or pseudo-terminals, all served from the main
// thread's event loop.
#include "sim/simfleet.h"
#include "sim/simoptions.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>

namespace {
// SIGINT and SIGTERM, held pending instead of delivered: the event loop looks for them, so no
// handler and no flag are needed.
sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

bool StopRequested() {
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) != 0) return false;
    return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1;
}

// 256 sensors on TCP and pseudo-terminals, each with a connection, pass the usual 1024 descriptors.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}
} // namespace

int main(int argc, char** argv) {
    // Whoever reads the announcement may end the simulator at once: it must end cleanly, so the stop
    // signals are held from the start, before any thread exists that would otherwise take one.
    const sigset_t stopSignals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::vector<std::string> args(argv + 1, argv + argc);
    SimCommandLine cl;
    std::string error;
    if (!ParseSimCommandLine(args, cl, error)) {
        std::fprintf(stderr, "hue3-sensor-sim: %s\n\n%s", error.c_str(), SimUsage().c_str());
        return 2;
    }
    if (cl.help) {
        std::fputs(SimUsage().c_str(), stdout);
        return 0;
    }
    if (cl.count > 1) RaiseDescriptorLimit();

    QCoreApplication app(argc, argv);
    SimFleetOptions options;
    options.count = cl.count;
    options.server = cl.server;
    options.eepromFile = cl.eepromFile;
    options.versionText = cl.versionText;
    if (cl.sceneTargets) options.scene.targets = *cl.sceneTargets;
    if (cl.dwellSeconds) options.scene.dwellSeconds = *cl.dwellSeconds;
    if (cl.noise) options.scene.noise = *cl.noise;
    options.faults = cl.faults;
    options.faultSensor = cl.faultSensor;
    // One port taken among many costs that sensor only: the others still make a line.
    options.allOrNone = cl.allOrNone;

    SimFleet fleet(SimLoop::Where::CallerThread);
    if (!fleet.start(options, error)) {
        std::fprintf(stderr, "hue3-sensor-sim: %s\n", error.c_str());
        return 1;
    }
    for (int k = 1; k <= fleet.size(); ++k) {
        // Untraced, the log would only fill up: 64 sensors at 20 frames a second reach ~250 MB of it.
        if (!cl.trace) fleet.sensor(k).setLogReceived(false);
        const std::string file = NumberedPath(cl.eepromFile, k, cl.count);
        const std::string loadError = fleet.sensor(k).eepromLoadError();
        if (!file.empty() && std::filesystem::exists(file) && !loadError.empty())
            std::fprintf(stderr, "hue3-sensor-sim: %s; starting from the default EEPROM\n",
                         loadError.c_str());
    }

    std::vector<std::string> serving;
    for (int k = 1; k <= fleet.size(); ++k) {
        if (fleet.failure(k).empty())
            serving.push_back(fleet.address(k));
        else
            std::fprintf(stderr, "hue3-sensor-sim: %s; left out, the other sensors serve\n",
                         fleet.failure(k).c_str());
    }
    std::string where = serving.front();
    if (fleet.size() > 1) {
        where = std::to_string(serving.size()) + " sensors: " + where;
        for (std::size_t i = 1; i < serving.size(); ++i)
            where += "; " + serving[i];
    }
    std::printf("hue3-sensor-sim listening on %s\n", where.c_str());
    std::fflush(stdout);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&app] {
        if (StopRequested()) app.quit();
    });
    watch.start(50);

    // The trace drains the sensors' logs as it goes, so a long run keeps no history; a line is out
    // within a few milliseconds of its frame, for a reader that counts what a program sent.
    QTimer trace;
    const auto printTrace = [&fleet] {
        bool any = false;
        for (int k = 1; k <= fleet.size(); ++k) {
            const auto frames = fleet.sensor(k).takeReceived();
            const std::string prefix = fleet.size() > 1 ? fleet.name(k) + " " : std::string();
            for (const auto& f : frames)
                std::printf("%sorder %u\n", prefix.c_str(), static_cast<unsigned>(f.order));
            any = any || !frames.empty();
        }
        if (any) std::fflush(stdout);
    };
    if (cl.trace) {
        QObject::connect(&trace, &QTimer::timeout, &app, printTrace);
        trace.start(5);
    }
    app.exec();
    fleet.stop();
    if (cl.trace) printTrace();
    return 0;
}
