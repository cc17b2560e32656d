// hue3-sensor-sim: a simulated Hue3 sensor on TCP and/or a pseudo-terminal.
#include "sim/simoptions.h"
#include "sim/simserver.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>

namespace {
std::atomic<bool> g_stopRequested{false};
void RequestStop(int) {
    g_stopRequested = true;
}
} // namespace

int main(int argc, char** argv) {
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

    QCoreApplication app(argc, argv);
    SimulatedSensor sensor(cl.eepromFile, cl.versionText);
    if (!cl.eepromFile.empty() && std::filesystem::exists(cl.eepromFile) && !sensor.eepromLoadError().empty())
        std::fprintf(stderr, "hue3-sensor-sim: %s; starting from the default EEPROM\n",
                     sensor.eepromLoadError().c_str());
    SceneSettings scene = DefaultScene();
    if (cl.sceneTargets) scene.targets = *cl.sceneTargets;
    if (cl.dwellSeconds) scene.dwellSeconds = *cl.dwellSeconds;
    if (cl.noise) scene.noise = *cl.noise;
    sensor.setScene(scene);

    SimServer server(sensor);
    server.setFaults(cl.faults);
    if (!server.start(cl.server, error)) {
        std::fprintf(stderr, "hue3-sensor-sim: %s\n", error.c_str());
        return 1;
    }

    std::string where;
    if (cl.server.tcp) where = "tcp " + cl.server.tcpHost + ":" + std::to_string(server.tcpPort());
    if (!cl.server.ptyPath.empty()) {
        if (!where.empty()) where += " and ";
        where += "pty " + cl.server.ptyPath + " (" + server.ptyDevice() + ", " +
                 (cl.server.baud > 0 ? std::to_string(cl.server.baud) + " baud" : std::string("unpaced")) +
                 ")";
    }
    // Whoever reads the announcement may end the simulator at once: it must end cleanly from then on.
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    std::printf("hue3-sensor-sim listening on %s\n", where.c_str());
    std::fflush(stdout);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&app] {
        if (g_stopRequested) app.quit();
    });
    watch.start(50);

    // The trace drains the sensor's log as it goes, so a long run keeps no history; a line is out
    // within a few milliseconds of its frame, for a reader that counts what a program sent.
    QTimer trace;
    const auto printTrace = [&sensor] {
        const auto frames = sensor.takeReceived();
        for (const auto& f : frames)
            std::printf("order %u\n", static_cast<unsigned>(f.order));
        if (!frames.empty()) std::fflush(stdout);
    };
    if (cl.trace) {
        QObject::connect(&trace, &QTimer::timeout, &app, printTrace);
        trace.start(5);
    }
    app.exec();
    server.stop();
    if (cl.trace) printTrace();
    return 0;
}
