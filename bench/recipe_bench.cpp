// SPDX-License-Identifier: Apache-2.0
// A recipe switch through hue3-bridge, from a Modbus client's write of register 100 to status 2 in
// register 102 (and from an MQTT set/recipe to its result), against its wire time: 32 frames sent
// (a recipe is sent as it stands, without reading the set first), the 0.5 s the sensor takes a sent
// set, and the set read back twice, each frame's bytes at the line's rate (10 bits a byte). e.g.
// build/bin/hue3-bench-recipe [SWITCHES [SWITCHED [OTHERS [SECONDS]]]] (5 switches per line, 64 sensors
// switched at once over TCP while 64 others poll on, 5 s of that):
// - one switch over loopback TCP and over the simulator's pseudo-terminal paced at 19200 baud, by
//   Modbus and by MQTT, the median of SWITCHES, and its ratio to the wire time (within 1.2);
// - SWITCHED sensors switched at once over TCP: until the last is done, against one switch (1.5);
// - the frame rate of the OTHERS while the switched ones switch again and again for SECONDS, against
//   their rate before (0.97 at least).
// Exit 1 when a switch failed; 2 when a figure is past its limit in a run of 3 switches or more (a
// shorter one, as CTest's, only keeps the bench working: one switch is no figure under load).
#include "../tests/bridge/modbustestsupport.h"
#include "link/codec.h"
#include "link/parameterfile.h"
#include "sim/simchildprocess.h"

#include <mosquitto.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace hue3::bridgetest;

namespace {

constexpr int kRequest = 100, kStatus = 102;
constexpr int kBaud = 19200;
constexpr double kAfterSendSeconds = 0.5;

// The bytes on the line of one switch: the parameter frame and 31 rows, two reads back.
double WireSeconds(int baud) {
    const double read = kFrameBytes + kImageBytes;
    const double bytes = 2 * read + (1 + kTeachRows) * kFrameBytes;
    return (baud > 0 ? bytes * 10 / baud : 0) + kAfterSendSeconds;
}

// A recipe folder with two sets that differ from the sensor's and from each other.
bool WriteRecipes(const QString& folder) {
    uint16_t words[parameterfile::kWords] = {};
    std::fill(std::begin(words), std::end(words), uint16_t{0});
    for (int n = 1; n <= 2; ++n) {
        words[0] = static_cast<uint16_t>(500 + n); // power
        for (int w = 16; w < parameterfile::kWords; ++w)
            words[w] = static_cast<uint16_t>((w * 7 + n) % 200);
        if (!parameterfile::Save((folder + "/" + QString::number(n) + ".dat").toStdString(), words).ok)
            return false;
    }
    return true;
}

uint16_t Read(Client& c, int unit, int address) {
    uint16_t v = 0xFFFF;
    modbus_set_slave(c.ctx(), unit);
    modbus_read_registers(c.ctx(), address, 1, &v);
    return v;
}

// Writes RECIPE to each of UNITS, then polls their status until every one left busy: the seconds
// until the last was done, or -1 when one failed.
double Switch(Client& c, const std::vector<int>& units, int recipe) {
    QElapsedTimer clock;
    clock.start();
    for (int u : units) {
        modbus_set_slave(c.ctx(), u);
        if (modbus_write_register(c.ctx(), kRequest, recipe) != 1) return -1;
    }
    std::vector<int> waiting = units;
    while (!waiting.empty()) {
        if (clock.elapsed() > 20000) return -1;
        std::vector<int> still;
        for (int u : waiting) {
            const uint16_t s = Read(c, u, kStatus);
            if (s == 3 || s == 0xFFFF) return -1;
            if (s != 2) still.push_back(u);
        }
        waiting.swap(still);
        if (!waiting.empty()) QThread::usleep(500);
    }
    return clock.nsecsElapsed() / 1e9;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The frames the OTHER units read together per second over SECONDS.
double Rate(Client& c, int first, int count, double seconds) {
    const auto total = [&] {
        quint64 n = 0;
        for (int u = first; u < first + count; ++u) {
            Block b{};
            if (c.read(u, b) == 0) n += Counter(b);
        }
        return n;
    };
    QElapsedTimer clock;
    clock.start();
    const quint64 a = total();
    Sleep(seconds);
    const quint64 b = total();
    return (b - a) / (clock.nsecsElapsed() / 1e9);
}

// Publishes set/recipe requests to the broker from a libmosquitto thread of its own.
class Publisher {
public:
    explicit Publisher(int port) : mosq_(mosquitto_new(nullptr, true, nullptr)) {
        mosquitto_connect(mosq_, "127.0.0.1", port, 30);
        mosquitto_loop_start(mosq_);
    }
    ~Publisher() {
        mosquitto_disconnect(mosq_);
        mosquitto_loop_stop(mosq_, true);
        mosquitto_destroy(mosq_);
    }
    bool publish(const std::string& topic, const QByteArray& payload) {
        return mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                                 payload.data(), 1, false) == MOSQ_ERR_SUCCESS;
    }

private:
    mosquitto* mosq_;
};

// One set/recipe for s1: the seconds from its publication to the arrival of its ok result, -1 when
// it failed.
double MqttSwitch(Publisher& pub, Subscriber& results, int recipe, int id) {
    const auto sent = std::chrono::system_clock::now();
    if (!pub.publish("hue3/s1/set/recipe", "{\"id\": " + QByteArray::number(id) +
                                               ", \"recipe\": " + QByteArray::number(recipe) + "}"))
        return -1;
    double seconds = -1;
    results.waitFor(
        [&](const Message& m) {
            if (m.json()["id"].toInt() != id) return false;
            seconds = m.json()["ok"].toBool() ? std::chrono::duration<double>(m.arrived - sent).count() : -1;
            return true;
        },
        20);
    return seconds;
}

struct Bridge {
    MosquittoBroker broker;
    BridgeProcess process;
    int port = 0;
    bool start(const QString& recipes, const QByteArray& sensors) {
        // The results' leg without Nagle's delay (mosquitto's default keeps it).
        if (!broker.start("set_tcp_nodelay true\n")) return false;
        port = FreePort();
        const QByteArray ini =
            MqttSection(broker.port, "recipe-bench") + ModbusSection(port, "max_clients = 4\n") +
            "[access]\nmodbus = write\nmqtt = write\n[recipes]\nfolder = " + recipes.toUtf8() + "\n" +
            sensors;
        return process.start(ini) && WaitListening(port);
    }
};

bool Online(Client& c, int unit) {
    return WaitUntil(
        [&] {
            Block b{};
            return c.read(unit, b) == 0 && b[kState] == 1 && Counter(b) > 0;
        },
        20);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int switches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int switched = argc > 2 ? std::max(1, std::atoi(argv[2])) : 64;
    const int others = argc > 3 ? std::max(0, std::atoi(argv[3])) : 64;
    const double seconds = argc > 4 ? std::atof(argv[4]) : 5.0;
    QTemporaryDir dir;
    if (!WriteRecipes(dir.path())) return std::puts("cannot write the recipes"), 1;
    bool failed = false, past = false;

    // One switch at a time, on each line.
    double single = 0;
    for (const bool pty : {false, true}) {
        SimChildProcess sim;
        const QString tty = dir.filePath("ttyRecipe");
        if (!(pty ? sim.start({"--pty", tty, "--baud", QString::number(kBaud)})
                  : sim.start({"--tcp", "127.0.0.1:0"})))
            return std::puts("hue3-sensor-sim did not start"), 1;
        Bridge bridge;
        const QByteArray line = pty ? "serial = " + tty.toUtf8() + " " + QByteArray::number(kBaud) + "\n"
                                    : "tcp = 127.0.0.1:" + QByteArray::number(sim.ports[0]) + "\n";
        if (!bridge.start(dir.path(), "[sensor s1]\n" + line + "reread = 0\n"))
            return std::puts("hue3-bridge did not start"), 1;
        Client c(bridge.port);
        if (!c.connect() || !Online(c, 1)) return std::puts("the sensor did not come online"), 1;
        Subscriber results(bridge.broker.port, "hue3/s1/result");
        results.waitSubscribed();
        Publisher pub(bridge.broker.port);
        std::vector<double> modbus, mqtt;
        for (int i = 0; i < switches; ++i) {
            modbus.push_back(Switch(c, {1}, 1 + i % 2));
            Sleep(0.2);
        }
        for (int i = 0; i < switches; ++i) {
            mqtt.push_back(MqttSwitch(pub, results, 1 + (i + 1) % 2, 1000 + i));
            Sleep(0.2);
        }
        const double wire = WireSeconds(pty ? kBaud : 0);
        for (const auto& [by, times] : {std::pair{"Modbus", modbus}, std::pair{"MQTT", mqtt}}) {
            if (*std::min_element(times.begin(), times.end()) < 0) failed = true;
            const double median = Median(times);
            const bool ok = median <= 1.2 * wire;
            past = past || !ok;
            if (!pty && std::string(by) == "Modbus") single = median;
            std::printf(
                "one switch by %s over %s: median %.3f s of %d (%.3f to %.3f), wire time %.3f s, ratio "
                "%.3f (limit 1.2) %s\n",
                by, pty ? "the pseudo-terminal at 19200 baud" : "TCP", median, switches,
                *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()),
                wire, median / wire, ok ? "ok" : "PAST THE LIMIT");
        }
        bridge.process.terminate();
    }

    // Many at once over TCP, the others polling on.
    SimChildProcess sims;
    if (!sims.start({"--tcp", "127.0.0.1:0", "--count", QString::number(switched + others)}))
        return std::puts("hue3-sensor-sim did not start"), 1;
    QByteArray sensors;
    for (int k = 0; k < switched + others; ++k)
        sensors += SensorSection("s" + QByteArray::number(k + 1), sims.ports[static_cast<std::size_t>(k)],
                                 "reread = 0\n");
    Bridge bridge;
    if (!bridge.start(dir.path(), sensors)) return std::puts("hue3-bridge did not start"), 1;
    Client c(bridge.port);
    if (!c.connect()) return std::puts("cannot reach the bridge"), 1;
    for (int u = 1; u <= switched + others; ++u)
        if (!Online(c, u)) return std::printf("sensor %d did not come online\n", u), 1;
    std::vector<int> units;
    for (int u = 1; u <= switched; ++u)
        units.push_back(u);
    std::vector<double> times;
    for (int i = 0; i < switches; ++i) {
        const double t = Switch(c, units, 1 + i % 2);
        if (t < 0) failed = true;
        times.push_back(t);
        Sleep(0.2);
    }
    const double all = Median(times);
    const bool allOk = all <= 1.5 * single;
    past = past || !allOk;
    std::printf(
        "%d sensors switched at once over TCP: the last done after %.3f s (median of %d), %.3f of one "
        "switch (limit 1.5) %s\n",
        switched, all, switches, all / single, allOk ? "ok" : "PAST THE LIMIT");

    if (others > 0) {
        Client watch(bridge.port);
        watch.connect();
        double cpu = ProcessCpuSeconds(bridge.process.pid());
        const double before = Rate(watch, switched + 1, others, seconds);
        const double cpuBefore = (ProcessCpuSeconds(bridge.process.pid()) - cpu) / seconds;
        std::atomic<bool> stop{false};
        std::atomic<int> rounds{0};
        std::atomic<bool> switchFailed{false};
        std::thread switching([&] {
            Client own(bridge.port);
            if (!own.connect()) return void(switchFailed = true);
            while (!stop) {
                if (Switch(own, units, 1 + rounds % 2) < 0) switchFailed = true;
                ++rounds;
            }
        });
        Sleep(0.3); // the first switch under way
        cpu = ProcessCpuSeconds(bridge.process.pid());
        const double during = Rate(watch, switched + 1, others, seconds);
        const double cpuDuring = (ProcessCpuSeconds(bridge.process.pid()) - cpu) / seconds;
        stop = true;
        switching.join();
        failed = failed || switchFailed;
        const bool rateOk = during >= 0.97 * before;
        past = past || !rateOk;
        std::printf(
            "%d other sensors: %.1f frames/s each before, %.1f while %d sensors switched %d times: %.3f "
            "(limit 0.97) %s; the bridge's CPU %.0f %% of a core before, %.0f %% meanwhile\n",
            others, before / others, during / others, switched, rounds.load(), during / before,
            rateOk ? "ok" : "PAST THE LIMIT", 100 * cpuBefore, 100 * cpuDuring);
    }
    bridge.process.terminate();
    if (failed) std::puts("a switch failed");
    return failed ? 1 : past && switches >= 3 ? 2 : 0;
}
