// SPDX-License-Identifier: Apache-2.0
// Many simulated sensors through one hue3-bridge into a mosquitto of its own, e.g.
// build/bin/hue3-bench-bridge [SECONDS [SENSORS [QOS]]] (20 s, 64, qos 1 by default; a simulator process per
// 256 sensors):
// each sensor's frame rate against the GO pace, the bridge's CPU and memory, and the time from frame to
// subscriber.
#include "../tests/bridge/bridgetestsupport.h"
#include "sim/simchildprocess.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace hue3::bridgetest;

namespace {

long RssKb(qint64 pid) {
    QFile f(QString("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    const int sensors = argc > 2 ? std::atoi(argv[2]) : 64;
    const int qos = argc > 3 ? std::atoi(argv[3]) : 1;
    MosquittoBroker broker;
    // The broker's leg to the subscriber without Nagle's delay too (mosquitto's default keeps it): the
    // latency measured is then the bridge's.
    if (!broker.start("set_tcp_nodelay true\n")) return std::puts("mosquitto did not start"), 1;
    // One simulator serves at most kSimSensors: a larger line takes several.
    constexpr int kSimSensors = 256;
    std::vector<std::unique_ptr<SimChildProcess>> sims;
    std::vector<int> ports;
    for (int first = 0; first < sensors; first += kSimSensors) {
        auto& sim = sims.emplace_back(std::make_unique<SimChildProcess>());
        const int count = std::min(kSimSensors, sensors - first);
        if (!sim->start({"--tcp", "127.0.0.1:0", "--count", QString::number(count)}))
            return std::puts("hue3-sensor-sim did not start"), 1;
        ports.insert(ports.end(), sim->ports.begin(), sim->ports.end());
    }
    QByteArray ini = MqttSection(broker.port, "bench", "qos = " + QByteArray::number(qos) + "\n");
    for (int k = 0; k < sensors; ++k)
        ini += SensorSection("s" + QByteArray::number(k + 1), ports[k]);
    Subscriber sub(broker.port, "hue3/+/frame");
    sub.waitSubscribed();
    BridgeProcess bridge;
    if (!bridge.start(ini)) return 1;
    Sleep(2.0); // connected, parameter sets read, polling
    const std::size_t first = sub.messages().size();
    const double cpu0 = ProcessCpuSeconds(bridge.pid());
    Sleep(seconds);
    const double cpu1 = ProcessCpuSeconds(bridge.pid());
    const long rss = RssKb(bridge.pid());
    const auto all = sub.messages();
    bridge.terminate();
    if (all.size() == first)
        std::fputs(("no frame arrived; the bridge's log:\n" + bridge.log()).toUtf8(), stderr);

    std::map<std::string, int> perSensor;
    std::vector<double> latencyMs;
    for (std::size_t i = first; i < all.size(); ++i) {
        ++perSensor[all[i].topic];
        const QDateTime t = QDateTime::fromString(all[i].json()["time"].toString(), Qt::ISODateWithMs);
        const auto arrived =
            std::chrono::duration_cast<std::chrono::milliseconds>(all[i].arrived.time_since_epoch()).count();
        latencyMs.push_back(static_cast<double>(arrived - t.toMSecsSinceEpoch()));
    }
    std::vector<double> rates;
    for (int k = 0; k < sensors; ++k)
        rates.push_back(perSensor["hue3/s" + std::to_string(k + 1) + "/frame"] / seconds);
    std::sort(rates.begin(), rates.end());
    std::sort(latencyMs.begin(), latencyMs.end());
    auto pct = [](const std::vector<double>& v, double p) {
        return v.empty() ? 0.0 : v[static_cast<std::size_t>(p * (v.size() - 1))];
    };
    std::printf(
        "%d sensors, qos %d, %.0f s: frames/s per sensor min %.1f median %.1f max %.1f (pace limit 20: one "
        "frame, then 50 ms)\n",
        sensors, qos, seconds, rates.front(), pct(rates, 0.5), rates.back());
    std::printf(
        "bridge CPU %.1f %% of one core, RSS %ld KiB; frame to subscriber: median %.1f ms, p99 %.1f ms, "
        "max %.1f ms (%zu frames)\n",
        100.0 * (cpu1 - cpu0) / seconds, rss, pct(latencyMs, 0.5), pct(latencyMs, 0.99),
        latencyMs.empty() ? 0.0 : latencyMs.back(), latencyMs.size());
    return rates.front() > 0 ? 0 : 1;
}
