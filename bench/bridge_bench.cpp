// SPDX-License-Identifier: Apache-2.0
// Many simulated sensors through one hue3-bridge into a mosquitto of its own, e.g.
// build/bin/hue3-bench-bridge [SECONDS [SENSORS [QOS [UP_TO]]]] (20 s, 64, qos 1 by default; a simulator
// process per 256 sensors): each sensor's frame rate against its line's limit (the 50 ms pause plus one
// exchange of a sensor polled alone), the CPU of the bridge and of the broker, the bridge's memory, and
// the time from frame to subscriber. With UP_TO, further runs of 256 sensors more each (8 s) until the
// lowest rate falls below 0.97 of the limit: the count where it did.
#include "../tests/bridge/bridgetestsupport.h"
#include "bridge/sensorlink.h"
#include "link/sensorpoller.h"
#include "sim/simchildprocess.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace hue3::bridgetest;

namespace {

constexpr double kLowestRatio = 0.97;
constexpr int kSimSensors = 256; // the most one simulator serves
constexpr int kStep = 256;

long RssKb(qint64 pid) {
    QFile f(QString("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // "VmRSS:   5120 kB" loses its first six characters and the padding, which leaves 5120.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

double Pct(const std::vector<double>& v, double p) {
    return v.empty() ? 0.0 : v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// The line's limit: frames a second of one sensor polled alone at the bridge's pace.
double LimitPerSecond(int port) {
    SensorSession session;
    SensorPoller poller(session, SensorLink::kPollPauseMs);
    QEventLoop loop;
    QObject::connect(&session, &SensorSession::opened, &loop, [&](int code) {
        if (code == 0) poller.start();
    });
    SensorLine line;
    line.host = "127.0.0.1";
    line.port = port;
    session.open(line, 5000);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    poller.stop();
    session.close();
    const double exchange =
        poller.frames() ? poller.exchangeSeconds() / static_cast<double>(poller.frames()) : 0;
    return 1.0 / (SensorLink::kPollPauseMs / 1000.0 + exchange);
}

struct Figures {
    bool ran = false;
    std::vector<double> ratios; // each sensor's rate against the limit, sorted
    double limit = 0;
    double bridgeCpu = 0, brokerCpu = 0; // % of one core
    long rss = 0;
    std::vector<double> latencyMs; // sorted
};

Figures Run(double seconds, int sensors, int qos, double limit) {
    Figures out;
    MosquittoBroker broker;
    // The broker's leg to the subscriber without Nagle's delay too (mosquitto's default keeps it): the
    // latency measured is then the bridge's.
    if (!broker.start("set_tcp_nodelay true\n")) return std::puts("mosquitto did not start"), out;
    std::vector<std::unique_ptr<SimChildProcess>> sims;
    std::vector<int> ports;
    for (int first = 0; first < sensors; first += kSimSensors) {
        auto& sim = sims.emplace_back(std::make_unique<SimChildProcess>());
        const int count = std::min(kSimSensors, sensors - first);
        if (!sim->start({"--tcp", "127.0.0.1:0", "--count", QString::number(count)}))
            return std::puts("hue3-sensor-sim did not start"), out;
        ports.insert(ports.end(), sim->ports.begin(), sim->ports.end());
    }
    out.limit = limit > 0 ? limit : LimitPerSecond(ports.front());
    QByteArray ini = MqttSection(broker.port, "bench", "qos = " + QByteArray::number(qos) + "\n");
    for (int k = 0; k < sensors; ++k)
        ini += SensorSection("s" + QByteArray::number(k + 1), ports[k]);
    Subscriber sub(broker.port, "hue3/+/frame");
    sub.waitSubscribed();
    BridgeProcess bridge;
    if (!bridge.start(ini)) return out;
    Sleep(2.0); // connected, parameter sets read, polling
    const std::size_t first = sub.messages().size();
    const double cpu0 = ProcessCpuSeconds(bridge.pid());
    const double brokerCpu0 = ProcessCpuSeconds(broker.pid());
    Sleep(seconds);
    out.bridgeCpu = 100.0 * (ProcessCpuSeconds(bridge.pid()) - cpu0) / seconds;
    out.brokerCpu = 100.0 * (ProcessCpuSeconds(broker.pid()) - brokerCpu0) / seconds;
    out.rss = RssKb(bridge.pid());
    const auto all = sub.messages();
    bridge.terminate();
    if (all.size() == first)
        std::fputs(("no frame arrived; the bridge's log:\n" + bridge.log()).toUtf8(), stderr);

    std::map<std::string, int> perSensor;
    for (std::size_t i = first; i < all.size(); ++i) {
        ++perSensor[all[i].topic];
        const QDateTime t = QDateTime::fromString(all[i].json()["time"].toString(), Qt::ISODateWithMs);
        const auto arrived =
            std::chrono::duration_cast<std::chrono::milliseconds>(all[i].arrived.time_since_epoch()).count();
        out.latencyMs.push_back(static_cast<double>(arrived - t.toMSecsSinceEpoch()));
    }
    for (int k = 0; k < sensors; ++k)
        out.ratios.push_back(perSensor["hue3/s" + std::to_string(k + 1) + "/frame"] / seconds / out.limit);
    std::sort(out.ratios.begin(), out.ratios.end());
    std::sort(out.latencyMs.begin(), out.latencyMs.end());
    out.ran = true;
    return out;
}

void Print(int sensors, int qos, double seconds, const Figures& f) {
    std::printf(
        "%d sensors, qos %d, %.0f s: rate against the line's limit (%.2f frames/s) lowest %.3f, median "
        "%.3f, highest %.3f\n",
        sensors, qos, seconds, f.limit, f.ratios.front(), Pct(f.ratios, 0.5), f.ratios.back());
    std::printf(
        "bridge CPU %.1f %% of one core (mosquitto %.1f %%), RSS %ld KiB; frame to subscriber: median "
        "%.1f ms, p99 %.1f ms, max %.1f ms (%zu frames)\n",
        f.bridgeCpu, f.brokerCpu, f.rss, Pct(f.latencyMs, 0.5), Pct(f.latencyMs, 0.99),
        f.latencyMs.empty() ? 0.0 : f.latencyMs.back(), f.latencyMs.size());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    const int sensors = argc > 2 ? std::atoi(argv[2]) : 64;
    const int qos = argc > 3 ? std::atoi(argv[3]) : 1;
    const int upTo = argc > 4 ? std::atoi(argv[4]) : 0;
    const Figures main = Run(seconds, sensors, qos, 0);
    if (!main.ran) return 1;
    Print(sensors, qos, seconds, main);
    if (main.ratios.front() <= 0) return 1;
    if (upTo <= sensors) return 0;
    if (main.ratios.front() < kLowestRatio) {
        std::printf("the lowest rate falls below %.2f of the limit at %d sensors\n", kLowestRatio, sensors);
        return 0;
    }
    for (int n = sensors + kStep; n <= upTo; n += kStep) {
        const Figures f = Run(8.0, n, qos, main.limit);
        if (!f.ran) return 1;
        Print(n, qos, 8.0, f);
        if (f.ratios.front() < kLowestRatio) {
            std::printf("the lowest rate falls below %.2f of the limit at %d sensors\n", kLowestRatio, n);
            return 0;
        }
    }
    std::printf("the lowest rate stays at %.2f of the limit or more up to %d sensors\n", kLowestRatio, upTo);
    return 0;
}
