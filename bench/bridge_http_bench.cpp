// SPDX-License-Identifier: Apache-2.0
// What the HTTP endpoint costs a bridge of many sensors, e.g.
// build/bin/hue3-bench-bridge-http [SECONDS [SENSORS]] (5 s, 1024 by default; a simulator process per
// 256 sensors, into a mosquitto of its own): the time and the bridge's CPU per request of /metrics and
// /api/sensors, asked back to back, and the sensors' frame rate while they are asked against while not.
#include "../tests/bridge/bridgetestsupport.h"
#include "../tests/bridge/httptestsupport.h"
#include "bridge/bridgestatus.h"
#include "link/sensorline.h"
#include "sim/simchildprocess.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace hue3::bridgetest;

namespace {

// What /metrics tells: every sensor's frames so far, summed, and the endpoint's own counters.
struct Counters {
    double frames = 0;
    double httpRequests = 0;
    double httpCpuSeconds = 0;
};

Counters Read(int port) {
    Counters c;
    for (const QByteArray& line :
         HttpGet(QString("http://127.0.0.1:%1/metrics").arg(port)).body.split('\n')) {
        const double value = line.mid(line.lastIndexOf(' ') + 1).toDouble();
        if (line.startsWith("hue3_bridge_sensor_frames_total{")) c.frames += value;
        if (line.startsWith("hue3_bridge_http_requests_total ")) c.httpRequests = value;
        if (line.startsWith("hue3_bridge_http_cpu_seconds_total ")) c.httpCpuSeconds = value;
    }
    return c;
}

struct Phase {
    double framesPerSensorSecond = 0;
    double cpuPercent = 0;
    double httpCpuUs = 0; // the loop's CPU time on HTTP a request, as the bridge counted it
    int requests = 0;
    std::vector<double> ms;
    qint64 bytes = 0;
};

// For seconds: path asked back to back (none when path is empty).
Phase Run(const BridgeProcess& bridge, int port, int sensors, double seconds, const QString& path) {
    Phase p;
    const Counters before = Read(port);
    const double cpu0 = ProcessCpuSeconds(bridge.pid());
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        if (path.isEmpty()) {
            Sleep(0.1);
            continue;
        }
        QElapsedTimer one;
        one.start();
        const HttpAnswer a = HttpGet(QString("http://127.0.0.1:%1%2").arg(port).arg(path));
        p.ms.push_back(static_cast<double>(one.nsecsElapsed()) / 1e6);
        p.bytes = a.body.size();
        ++p.requests;
    }
    const double wall = static_cast<double>(clock.elapsed()) / 1000.0;
    p.cpuPercent = (ProcessCpuSeconds(bridge.pid()) - cpu0) / wall * 100;
    const Counters after = Read(port);
    p.framesPerSensorSecond = (after.frames - before.frames) / wall / sensors;
    // The reads of /metrics around the phase count as well; back to back requests outnumber them.
    if (after.httpRequests > before.httpRequests)
        p.httpCpuUs =
            (after.httpCpuSeconds - before.httpCpuSeconds) / (after.httpRequests - before.httpRequests) * 1e6;
    std::sort(p.ms.begin(), p.ms.end());
    return p;
}

// The loop's share alone: the texts built in this process for sensors links that are not started.
void BuildCost(int sensors) {
    BridgeSensors list;
    for (int k = 0; k < sensors; ++k) {
        auto s = std::make_unique<BridgeSensor>();
        s->index = static_cast<std::size_t>(k);
        SensorConfig c;
        c.name = "s" + std::to_string(k + 1);
        std::string error;
        ParseTcpTarget("127.0.0.1:" + std::to_string(10000 + k), c.address, error);
        s->link = std::make_unique<SensorLink>(c);
        s->seq = 123456;
        s->latest = FrameValues{};
        s->sinceFrame.start();
        list.push_back(std::move(s));
    }
    const BridgeOutputs none;
    const std::vector<double> rates(static_cast<std::size_t>(sensors), 20.0);
    constexpr int kRounds = 50;
    QElapsedTimer clock;
    clock.start();
    std::size_t bytes = 0;
    for (int i = 0; i < kRounds; ++i)
        bytes = MetricsText(list, none).size();
    const double metricsMs = static_cast<double>(clock.nsecsElapsed()) / 1e6 / kRounds;
    clock.restart();
    for (int i = 0; i < kRounds; ++i)
        SensorsJson(list, rates);
    const double sensorsMs = static_cast<double>(clock.nsecsElapsed()) / 1e6 / kRounds;
    std::printf("  built in the loop: /metrics %.2f ms (%zu bytes), /api/sensors %.2f ms, for %d sensors\n",
                metricsMs, bytes, sensorsMs, sensors);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const int sensors = argc > 2 ? std::atoi(argv[2]) : 1024;
    MosquittoBroker broker;
    if (!broker.start()) return std::puts("mosquitto did not start"), 1;
    constexpr int kSimSensors = 256;
    std::vector<std::unique_ptr<SimChildProcess>> sims;
    std::vector<int> ports;
    for (int first = 0; first < sensors; first += kSimSensors) {
        auto& sim = sims.emplace_back(std::make_unique<SimChildProcess>());
        if (!sim->start(
                {"--tcp", "127.0.0.1:0", "--count", QString::number(std::min(kSimSensors, sensors - first))}))
            return std::puts("hue3-sensor-sim did not start"), 1;
        ports.insert(ports.end(), sim->ports.begin(), sim->ports.end());
    }
    const int http = FreePort();
    QByteArray ini = MqttSection(broker.port, "bench-http") + HttpSection(http);
    for (int k = 0; k < sensors; ++k)
        ini += SensorSection("s" + QByteArray::number(k + 1), ports[k]);
    BridgeProcess bridge;
    if (!bridge.start(ini)) return 1;
    if (!WaitUntil([&] { return HttpGet(QString("http://127.0.0.1:%1/health").arg(http)).status == 200; },
                   20))
        return std::puts("the bridge's /health did not turn 200"), 1;
    Sleep(2.0); // every sensor polling

    const Phase idle = Run(bridge, http, sensors, seconds, {});
    std::printf("%d sensors, %.0f s a phase\n", sensors, seconds);
    std::printf("  no requests:  %.1f frames/s a sensor, bridge CPU %.0f%%\n", idle.framesPerSensorSecond,
                idle.cpuPercent);
    for (const char* path : {"/metrics", "/api/sensors"}) {
        const Phase p = Run(bridge, http, sensors, seconds, path);
        if (p.ms.empty()) continue;
        std::printf(
            "  %-12s  %d requests back to back, %lld bytes each: %.1f ms median, %.1f ms max a request, "
            "%.0f us of the loop's CPU a request; meanwhile %.1f frames/s a sensor, bridge CPU %.0f%%\n",
            path, p.requests, static_cast<long long>(p.bytes), p.ms[p.ms.size() / 2], p.ms.back(),
            p.httpCpuUs, p.framesPerSensorSecond, p.cpuPercent);
    }
    bridge.terminate();
    BuildCost(sensors);
    return 0;
}
