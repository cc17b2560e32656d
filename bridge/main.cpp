// SPDX-License-Identifier: Apache-2.0
// hue3-bridge: polls the configured sensors and publishes their data to an MQTT broker and/or
// serves it as Modbus TCP registers.
#include "bridge/bridge.h"
#include "bridge/bridgelog.h"
#include "bridge/servicenotify.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Reads the command line and the configuration file, then runs the bridge in Qt's event loop until
// a signal ends it. Bad arguments or a bad configuration end with 2 before the signal pair and the
// bridge are made; a failed start ends with 1. Signals cross into the loop through signalPipe: the
// handler writes to end 1, a notifier watches end 0 and begins the shutdown. The pair must
// therefore exist before the handlers are installed.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write are allowed: no
// logging, allocation or Qt here. The result is dropped because a handler could do nothing about a
// failure.
void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(signalPipe[1], &c, 1);
}

const char* kUsage =
    "Usage: hue3-bridge --config FILE [--check-config]\n"
    "Polls the Hue3 sensors named in FILE and hands them to the plant: to an MQTT broker (topics\n"
    "PREFIX/NAME/frame, /state, /params, /event, /result, /dropped and PREFIX/bridge/CLIENTID/state;\n"
    "commands on PREFIX/NAME/set/params, /set/recipe and /get/params where [access] allows them), as\n"
    "a Sparkplug B edge node (spBv1.0/GROUP/.../NODE, a device per sensor), and/or to Modbus TCP\n"
    "clients (one unit per sensor: input and holding registers 0-37, recipe registers 100-103, read\n"
    "device identification). A sensor with engineering = PORT is reached through that port in its own\n"
    "wire protocol (Hue3-Voruv, Hue3CalibV60, hue3ctl --tcp HOST:PORT) while the bridge publishes.\n"
    "With [http], /health, /metrics, /api/sensors and a line overview page at / over HTTP.\n"
    "  --config FILE     the configuration (INI): [mqtt] (and [sparkplug] group, node, client_id,\n"
    "                    json) and/or [modbus], one [sensor NAME] per sensor, [engineering] listen\n"
    "                    for the engineering ports (127.0.0.1 by default), [access], [recipes],\n"
    "                    [storage] and [audit] for the plant's writes, [http] listen and port\n"
    "  --check-config    check FILE and end: 0 when good, 2 with the line that is wrong\n"
    "  --version         the version\n"
    "  --help            this text\n"
    "Ends cleanly on SIGTERM, SIGINT or SIGHUP.\n";

// Returns the exit code so that main can pass it straight on. The text goes to stderr here, while
// --help prints it to stdout and ends with 0.
int Usage(const std::string& error) {
    std::fprintf(stderr, "hue3-bridge: %s\n%s", error.c_str(), kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string configFile;
    bool check = false;
    // Arguments act in the order given: "--help --foo" prints the help and ends with 0, "--foo
    // --help" ends with 2 at the first.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("hue3-bridge %s\n", HUE3_VERSION);
            return 0;
        }
        if (a == "--check-config") {
            check = true;
        } else if (a == "--config") {
            // The next argument is the file whatever it looks like: "--config --check-config"
            // names a file and checks nothing. Given twice, the last one counts.
            if (++i >= argc) return Usage("--config needs a file");
            configFile = argv[i];
        } else {
            return Usage("unknown argument " + a);
        }
    }
    if (configFile.empty()) return Usage("--config FILE is missing");

    // The application object comes before the notifier and the bridge, as Qt's notifiers and
    // timers need its event dispatcher.
    QCoreApplication app(argc, argv);
    BridgeConfig config;
    std::string error;
    if (!LoadBridgeConfig(configFile, config, error)) {
        std::fprintf(stderr, "%shue3-bridge: %s\n", JournalPrefix(LogPriority::Error).c_str(), error.c_str());
        return 2;
    }
    if (check) {
        std::printf("%s: good (%zu sensors)\n", configFile.c_str(), config.sensors.size());
        return 0;
    }

    // Signals reach the loop through a socket pair: the handler only writes a byte.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        std::perror("hue3-bridge: socketpair");
        return 1;
    }
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // Lets the kernel resume interrupted system calls where it can, rather than fail them with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // A closed terminal or a reload request: the bridge has nothing to reload, so it ends as it does on
    // SIGTERM, saying its sensors are closed, rather than vanish and leave its will to speak for it.
    sigaction(SIGHUP, &sa, nullptr);
    // A write to a connection whose peer has gone then fails with EPIPE instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    ServiceNotify service;
    Bridge bridge(config);
    QSocketNotifier signalWatch(signalPipe[0], QSocketNotifier::Read);
    bool stopping = false;
    QObject::connect(&signalWatch, &QSocketNotifier::activated, [&] {
        char c;
        // Takes one byte for each activation. The notifier fires again while bytes are left, so an
        // unread one would keep the loop spinning.
        [[maybe_unused]] auto n = ::read(signalPipe[0], &c, 1);
        // A further signal during the shutdown is read off and has no other effect, so shutdown()
        // is called once.
        if (stopping) return;
        stopping = true;
        service.stopping();
        // The loop keeps running until the bridge calls back; the exit then makes exec() below
        // return 0.
        bridge.shutdown([] { QCoreApplication::exit(0); });
    });

    // A signal that comes before exec() is not lost: its byte waits in the pair until the loop
    // runs.
    if (!bridge.start(error)) {
        std::fprintf(stderr, "%shue3-bridge: %s\n", JournalPrefix(LogPriority::Error).c_str(), error.c_str());
        return 1;
    }
    std::string started = "started: " + std::to_string(config.sensors.size()) + " sensors";
    if (config.hasMqtt)
        started += ", broker " + config.mqtt.host + ":" + std::to_string(config.mqtt.port) + ", prefix " +
                   config.mqtt.prefix;
    if (config.hasSparkplug) started += ", sparkplug " + config.sparkplug.group + "/" + config.sparkplug.node;
    if (config.hasModbus)
        started += ", modbus " + config.modbus.listen + ":" + std::to_string(config.modbus.port);
    // HTTP has no flag of its own here: port 0 leaves it out of the line.
    if (config.http.port) started += ", http " + config.http.listen + ":" + std::to_string(config.http.port);
    BridgeLog(started);
    service.ready(started);
    const int rc = app.exec();
    BridgeLog("stopped");
    return rc;
}
