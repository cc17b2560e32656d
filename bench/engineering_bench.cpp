// SPDX-License-Identifier: Apache-2.0
// The operator program through a running hue3-bridge's engineering port, the bridge polling 64
// sensors into a mosquitto of its own:
//   - GO's frame rate through the port as a ratio to what the wire allows, with the sensor behind the
//     bridge on loopback TCP and on a pseudo-terminal paced at 19200 baud; the bridge's MQTT frames of
//     that sensor at the same time, as a ratio to GO's rate; the other 63 sensors' MQTT rates against
//     the GO pace meanwhile;
//   - a SEND to EEPROM (33 frames) through the port to the paced line, against its wire time.
// The program runs in this process, its panels offscreen; the bridge and the sensors run as the real
// executables (the sensor of the send in this process, which sees when each frame arrives).
//   hue3-bench-engineering [GO_FRAMES [SENDS]]     (defaults 1000 and 5)
#include "../tests/bridge/bridgetestsupport.h"
#include "bench/benchsupport.h"
#include "bench/eepromsend.h"
#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "link/sensorline.h"
#include "rte/core/fileutil.h"
#include "rte/eventloop.h"
#include "rte/panels/userint.h"
#include "scope/shell.h"
#include "scope/voruvstate.h"
#include "sim/simchildprocess.h"
#include "sim/simserver.h"
#include "voruv_uir.h"

#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace hue3::bridgetest;
using bench::Now;
using bench::Press;

constexpr int kSensors = 64;
constexpr double kPauseSeconds = 0.050; // GO's pause, also the bridge's
constexpr double kByteSeconds = 10.0 / kDefaultBaud;
constexpr double kSerialExchangeSeconds = (36 + 32) * kByteSeconds;
constexpr int kWarmupFrames = 20;

// Frames the subscriber has of each topic.
std::map<std::string, int> FrameCounts(Subscriber& sub) {
    std::map<std::string, int> counts;
    for (const Message& m : sub.messages())
        ++counts[m.topic];
    return counts;
}

// The line with its 64 sensors: s1 is the one taught through the port (on TCP or the paced
// pseudo-terminal), s2 to s64 are on TCP.
struct Line {
    MosquittoBroker broker;
    SimChildProcess tcpSims;
    SimChildProcess ptySim;
    std::unique_ptr<Subscriber> sub;
    BridgeProcess bridge;
    int port = 0;

    bool start(bool s1OnPty, const QTemporaryDir& dir) {
        if (!broker.start()) return std::puts("mosquitto did not start"), false;
        const int tcpCount = s1OnPty ? kSensors - 1 : kSensors;
        if (!tcpSims.start({"--tcp", "127.0.0.1:0", "--count", QString::number(tcpCount)}))
            return std::puts("hue3-sensor-sim did not start"), false;
        const QString tty = dir.filePath(s1OnPty ? "ttyGO" : "unused");
        if (s1OnPty && !ptySim.start({"--pty", tty, "--baud", QString::number(kDefaultBaud)}))
            return std::puts("hue3-sensor-sim did not start on its pseudo-terminal"), false;
        port = FreePort();
        QByteArray ini = MqttSection(broker.port, "bench");
        ini += "[sensor s1]\n";
        ini += s1OnPty ? "serial = " + tty.toUtf8() + "\n"
                       : "tcp = 127.0.0.1:" + QByteArray::number(tcpSims.ports[0]) + "\n";
        ini += "engineering = " + QByteArray::number(port) + "\n";
        for (int k = 2; k <= kSensors; ++k)
            ini += SensorSection("s" + QByteArray::number(k),
                                 tcpSims.ports[static_cast<std::size_t>(k - (s1OnPty ? 2 : 1))]);
        sub = std::make_unique<Subscriber>(broker.port, "hue3/+/frame");
        sub->waitSubscribed();
        if (!bridge.start(ini)) return false;
        Sleep(2.0); // connected, parameter sets read, polling
        return true;
    }
};

struct GoRun {
    int frames = 0;
    int shown = 0;
    double t0 = 0.0, t1 = 0.0;
    std::map<std::string, int> at0, at1;
    Subscriber* sub = nullptr;
    void (*showFrame)() = nullptr;
};
GoRun* g_run = nullptr;

void CountFrame() {
    GoRun& r = *g_run;
    r.showFrame();
    ++r.shown;
    if (r.shown == kWarmupFrames) {
        r.t0 = Now();
        r.at0 = FrameCounts(*r.sub);
    } else if (r.shown == kWarmupFrames + r.frames) {
        r.t1 = Now();
        r.at1 = FrameCounts(*r.sub);
        Press(PANEL_BUTTONSTOP);
    }
}

bool MeasureGo(bool s1OnPty, int frames, const QTemporaryDir& dir) {
    Line line;
    if (!line.start(s1OnPty, dir)) return false;
    ProgramOptions options;
    options.tcpHost = "127.0.0.1";
    options.tcpPort = std::to_string(line.port);
    if (!bench::StartProgram(options)) return false;
    GoRun run;
    run.frames = frames;
    run.sub = line.sub.get();
    g_run = &run;
    run.showFrame = Program().transactionHooks.showDataFrame;
    Program().transactionHooks.showDataFrame = CountFrame;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { Program().transactionState.poll = 0; });
    limit.start(static_cast<int>((30.0 + (frames + kWarmupFrames) * 0.2) * 1000.0));
    Press(PANEL_BUTTONGO);
    Program().transactionHooks.showDataFrame = run.showFrame;
    g_run = nullptr;
    bench::StopProgram();
    if (run.t1 == 0.0 || bench::popups.count > 0) {
        std::fprintf(stderr, "hue3-bench-engineering: GO ended after %d of %d frames\n", run.shown,
                     kWarmupFrames + frames);
        return false;
    }
    const double seconds = run.t1 - run.t0;
    const double wire = s1OnPty ? kSerialExchangeSeconds : 0.0;
    const double limitRate = 1.0 / (kPauseSeconds + wire);
    const double rate = frames / seconds;
    const double mqtt = (run.at1["hue3/s1/frame"] - run.at0["hue3/s1/frame"]) / seconds;
    double worst = 1e9, sum = 0.0;
    std::string worstName;
    for (int k = 2; k <= kSensors; ++k) {
        const std::string topic = "hue3/s" + std::to_string(k) + "/frame";
        const double ratio = (run.at1[topic] - run.at0[topic]) / seconds * kPauseSeconds;
        sum += ratio;
        if (ratio < worst) worst = ratio, worstName = "s" + std::to_string(k);
    }
    std::printf("GO through the bridge, the sensor on %s: %.2f frames/s, ratio %.3f to the %.2f frames/s "
                "limit (%d frames; goal %s)\n",
                s1OnPty ? "RS-232 at 19200 baud" : "TCP", rate, rate / limitRate, limitRate, frames,
                s1OnPty ? ">= 0.95" : ">= 0.97");
    std::printf("    the bridge's MQTT frames of s1 meanwhile: %.2f frames/s, ratio %.3f to GO's\n", mqtt,
                mqtt / rate);
    std::printf("    the other %d sensors' MQTT frames: ratio to the GO pace mean %.3f, worst %.3f (%s; goal "
                ">= 0.97)\n",
                kSensors - 1, sum / (kSensors - 1), worst, worstName.c_str());
    return true;
}

// SEND to EEPROM through the port to the paced line: from the start of SendPara until the sensor has
// received the 33rd frame, as a ratio to the time the 33 frames take on the wire.
bool MeasureEepromSend(const QTemporaryDir& dir, int repeats) {
    const std::string tty = dir.filePath("ttySEND").toStdString();
    SimulatedSensor sensor;
    SimServer server(sensor);
    SimServerOptions serverOptions;
    serverOptions.ptyPath = tty;
    serverOptions.baud = kDefaultBaud;
    std::string error;
    if (!server.start(serverOptions, error)) return std::fprintf(stderr, "%s\n", error.c_str()), false;
    MosquittoBroker broker;
    if (!broker.start()) return std::puts("mosquitto did not start"), false;
    SimChildProcess tcpSims;
    if (!tcpSims.start({"--tcp", "127.0.0.1:0", "--count", QString::number(kSensors - 1)})) return false;
    const int port = FreePort();
    QByteArray ini = MqttSection(broker.port, "bench") +
                     "[sensor s1]\nserial = " + QByteArray::fromStdString(tty) +
                     "\nengineering = " + QByteArray::number(port) + "\n";
    for (int k = 2; k <= kSensors; ++k)
        ini += SensorSection("s" + QByteArray::number(k), tcpSims.ports[static_cast<std::size_t>(k - 2)]);
    BridgeProcess bridge;
    if (!bridge.start(ini)) return false;
    Sleep(2.0);
    ProgramOptions options;
    options.tcpHost = "127.0.0.1";
    options.tcpPort = std::to_string(port);
    if (!bench::StartProgram(options)) return false;
    Press(PANEL_EEPROM);
    // Each after a second, in which the bridge has read the last set back and polls again.
    const std::vector<double> times = bench::TimeEepromSends(sensor, repeats, 1.0);
    bench::StopProgram();
    server.stop();
    if (times.empty())
        return std::fputs("hue3-bench-engineering: a send did not arrive whole\n", stderr), false;
    bench::PrintEepromSends("SEND to EEPROM through the bridge at 19200 baud", times,
                            bench::EepromSendWireSeconds(kDefaultBaud));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int goFrames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int sends = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const bench::ProgramRun run(argc, argv);
    if (!run.ok()) return 1;
    const QTemporaryDir& dir = run.dir();

    bool ok = MeasureGo(false, goFrames, dir);
    ok = MeasureGo(true, std::max(1, goFrames / 2), dir) && ok;
    ok = MeasureEepromSend(dir, sends) && ok;

    return ok ? 0 : 1;
}
