// SPDX-License-Identifier: Apache-2.0
// hue3-bridge as a Modbus TCP server: the real executable between the simulated sensors and
// libmodbus's own client or mbpoll; the register values checked against the frames the same bridge
// publishes over MQTT.
#include "link/sensorwords.h"
#include "modbustestsupport.h"
#include "sim/eepromfile.h"
#include "sim/simchildprocess.h"
#include "sim/simulatedsensor.h"

#include <QRegularExpression>

#include <modbus/modbus.h>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>

namespace {

using namespace hue3::bridgetest;

// mbpoll once; its values by register number (mbpoll counts from 1).
std::map<int, long> Mbpoll(const QStringList& args, QString* output = nullptr) {
    QProcess p;
    p.start("mbpoll", args);
    p.waitForFinished(10000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    if (output) *output = out;
    std::map<int, long> values;
    static const QRegularExpression line(R"(^\[(\d+)\]:\s+(-?\d+))", QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        values[m.captured(1).toInt()] = m.captured(2).toLong();
    }
    return values;
}

// Two sensors, the second as unit 7: what libmodbus and mbpoll read is what the simulator sent, as
// the frame with the same counter over MQTT shows.
TEST(BridgeModbusTest, registersOfTwoSensorsAreTheirFramesAsPublishedOverMqtt) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0", "--count", "2"}));
    Subscriber sub(broker.port, "hue3/+/frame");
    ASSERT_TRUE(sub.waitSubscribed());
    const int port = FreePort();
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start(MqttSection(broker.port, "m1") + ModbusSection(port) +
                             SensorSection("a", sim.ports[0]) +
                             SensorSection("b", sim.ports[1], "unit = 7\n")));
    ASSERT_TRUE(WaitListening(port)) << bridge.log().toStdString();
    Client client(port);
    ASSERT_TRUE(client.connect());
    ASSERT_TRUE(WaitUntil(
        [&] {
            Block b{};
            return client.read(1, b) == 0 && Counter(b) > 5 && client.read(7, b) == 0 && Counter(b) > 5;
        },
        10))
        << bridge.log().toStdString();

    for (const auto& [unit, name] : {std::pair{1, "a"}, std::pair{7, "b"}}) {
        SCOPED_TRACE(name);
        for (bool holding : {false, true}) {
            Block r{};
            ASSERT_EQ(client.read(unit, r, holding), 0);
            EXPECT_EQ(r[kState], 1); // online
            EXPECT_LE(r[kSeconds], 1);
            EXPECT_EQ(r[kCalcmode], 0); // xy
            const std::string topic = std::string("hue3/") + name + "/frame";
            const quint32 seq = Counter(r);
            ASSERT_TRUE(sub.waitFor(
                [&](const Message& m) { return m.topic == topic && m.json()["seq"].toInteger() == seq; }, 5));
            for (const Message& m : sub.messages(topic)) {
                const QJsonObject f = m.json();
                if (f["seq"].toInteger() != seq) continue;
                const char* keys[] = {"red", "green", "blue", "x", "y", "int", "cno", "group", "temp"};
                for (int k = 0; k < 9; ++k)
                    EXPECT_EQ(r[kRed + k], f[keys[k]].toInt()) << keys[k] << " of frame " << seq;
                EXPECT_EQ(f["calcmode"].toString(), "xy");
            }
        }
    }
    // The two sensors' frames differ (each starts on its own target), so a unit mix-up would show.
    Block a{}, b{};
    ASSERT_EQ(client.read(1, a), 0);
    ASSERT_EQ(client.read(7, b), 0);
    EXPECT_NE(std::vector<uint16_t>(a.begin() + kRed, a.end()),
              std::vector<uint16_t>(b.begin() + kRed, b.end()));

    // mbpoll: registers 1-14 are addresses 0-13; the counter it read lies between two of ours.
    for (const char* table : {"3", "4"}) {
        Block before{}, after{};
        ASSERT_EQ(client.read(7, before), 0);
        QString out;
        const auto v = Mbpoll({"-m", "tcp", "-p", QString::number(port), "-a", "7", "-t", table, "-r", "1",
                               "-c", "14", "-1", "127.0.0.1"},
                              &out);
        ASSERT_EQ(client.read(7, after), 0);
        ASSERT_EQ(v.size(), 14u) << out.toStdString();
        EXPECT_EQ(v.at(1), 1) << out.toStdString();
        EXPECT_EQ(v.at(14), 0);
        const quint32 counter = static_cast<quint32>(v.at(3)) << 16 | static_cast<quint32>(v.at(4));
        EXPECT_GE(counter, Counter(before));
        EXPECT_LE(counter, Counter(after));
        EXPECT_GT(v.at(5), 0); // red
    }
    EXPECT_EQ(bridge.terminate(), 0);
}

// s/i exactly when CALCMODE is 1: a value the panel cannot select (2) is X/Y, as hue3ctl and the
// simulator take it, in the register, the frames and the parameter set alike.
TEST(BridgeModbusTest, calcmodeIsSiOnlyWhenTheWordIsOne) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    for (const auto& [calcmode, si] :
         {std::pair<uint16_t, bool>{1, true}, std::pair<uint16_t, bool>{2, false}}) {
        SCOPED_TRACE(calcmode);
        QTemporaryDir dir;
        const std::string eeprom = QDir(dir.path()).filePath("eeprom.txt").toStdString();
        ImageWords image = SimulatedSensor::DefaultImage();
        image[kCalcmodeWord] = calcmode;
        ASSERT_TRUE(SaveEepromFile(eeprom, image, DefaultFactors()));
        // A sensor of its own each time: the broker keeps the last parameter set of a topic.
        const QByteArray name = "cm" + QByteArray::number(calcmode);
        const std::string topic = "hue3/" + name.toStdString();
        SimChildProcess sim;
        ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0", "--eeprom", QString::fromStdString(eeprom)}));
        Subscriber sub(broker.port, "hue3/#");
        ASSERT_TRUE(sub.waitSubscribed());
        const int port = FreePort();
        BridgeProcess bridge;
        ASSERT_TRUE(bridge.start(MqttSection(broker.port, "m1") + ModbusSection(port) +
                                 SensorSection(name, sim.ports[0])));
        ASSERT_TRUE(WaitListening(port)) << bridge.log().toStdString();
        Client client(port);
        ASSERT_TRUE(client.connect());
        Block r{};
        ASSERT_TRUE(WaitUntil([&] { return client.read(1, r) == 0 && Counter(r) > 2; }, 10))
            << bridge.log().toStdString();
        EXPECT_EQ(r[kCalcmode], si ? 1 : 0);
        const char* mode = si ? "si" : "xy";
        ASSERT_TRUE(sub.waitFor([&](const Message& m) { return m.topic == topic + "/frame"; }, 5));
        EXPECT_EQ(sub.messages(topic + "/frame").front().json()["calcmode"].toString(), mode);
        ASSERT_TRUE(sub.waitFor([&](const Message& m) { return m.topic == topic + "/params"; }, 5));
        EXPECT_EQ(sub.messages(topic + "/params").front().json()["mode"].toString(), mode);
        EXPECT_EQ(bridge.terminate(), 0);
    }
}

struct Refusal {
    const char* what;
    std::function<int(modbus_t*)> request; // the libmodbus call; -1 when refused
    int unit;
    int expected; // errno
};

const Refusal kRefusals[] = {
    {"write single register (06)", [](modbus_t* c) { return modbus_write_register(c, 0, 1); }, 1, EMBXILFUN},
    {"write multiple registers (16)",
     [](modbus_t* c) {
         const uint16_t v[2] = {1, 2};
         return modbus_write_registers(c, 4, 2, v);
     },
     2, EMBXILFUN},
    {"write single coil (05)", [](modbus_t* c) { return modbus_write_bit(c, 0, 1); }, 1, EMBXILFUN},
    {"write and read registers (23)",
     [](modbus_t* c) {
         uint16_t v[2] = {1, 2}, r[2];
         return modbus_write_and_read_registers(c, 0, 2, v, 0, 2, r);
     },
     1, EMBXILFUN},
    {"read coils (01)",
     [](modbus_t* c) {
         uint8_t b[8];
         return modbus_read_bits(c, 0, 8, b);
     },
     1, EMBXILFUN},
    {"unit 99, not configured",
     [](modbus_t* c) {
         uint16_t r[14];
         return modbus_read_input_registers(c, 0, 14, r);
     },
     99, EMBXGPATH},
    {"register 200",
     [](modbus_t* c) {
         uint16_t r[1];
         return modbus_read_input_registers(c, 200, 1, r);
     },
     1, EMBXILADD},
    {"holding registers past the block",
     [](modbus_t* c) {
         uint16_t r[5];
         return modbus_read_registers(c, 36, 5, r);
     },
     2, EMBXILADD},
};

// Every write is refused, and so is a register that is not there; a unit that is not configured
// has no gateway path. The connection stays usable after each refusal.
TEST(BridgeModbusTest, writesUnknownUnitsAndRegistersAreRefused) {
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0", "--count", "2"}));
    const int port = FreePort();
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start(ModbusSection(port) + SensorSection("a", sim.ports[0]) +
                             SensorSection("b", sim.ports[1])));
    ASSERT_TRUE(WaitListening(port)) << bridge.log().toStdString();
    Client client(port);
    ASSERT_TRUE(client.connect());
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.what);
        modbus_set_slave(client.ctx(), r.unit);
        errno = 0;
        EXPECT_EQ(r.request(client.ctx()), -1);
        EXPECT_EQ(errno, r.expected) << modbus_strerror(errno);
        Block b{};
        EXPECT_EQ(client.read(1, b), 0);
    }
    // mbpoll says the same.
    QString out;
    Mbpoll(
        {"-m", "tcp", "-p", QString::number(port), "-a", "1", "-t", "4", "-r", "1", "-1", "127.0.0.1", "5"},
        &out);
    EXPECT_TRUE(out.contains("Illegal function", Qt::CaseInsensitive)) << out.toStdString();
    Mbpoll({"-m", "tcp", "-p", QString::number(port), "-a", "99", "-t", "3", "-r", "1", "-1", "127.0.0.1"},
           &out);
    EXPECT_TRUE(out.contains("Gateway path unavailable", Qt::CaseInsensitive)) << out.toStdString();
    EXPECT_EQ(bridge.terminate(), 0);
}

// Only [modbus], no broker anywhere: the bridge runs, and a sensor that stops answering (its
// simulator frozen with SIGSTOP: the line stays open, nothing comes back) shows state 2 once the data
// frame's exchange limit (3 s) ran out, plus the poll; the other sensor counts on.
TEST(BridgeModbusTest, withoutABrokerASensorThatStopsAnsweringShowsState2) {
    SimChildProcess good;
    ASSERT_TRUE(good.start({"--tcp", "127.0.0.1:0"}));
    const int mutePort = FreePort();
    QProcess mute;
    mute.start(QCoreApplication::applicationDirPath() + "/hue3-sensor-sim",
               {"--tcp", "127.0.0.1:" + QString::number(mutePort)});
    ASSERT_TRUE(mute.waitForStarted(5000));
    ASSERT_TRUE(WaitUntil([&] { return mute.readAllStandardOutput().contains("listening"); }, 10));
    const int port = FreePort();
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start(ModbusSection(port) + SensorSection("good", good.ports[0]) +
                             SensorSection("mute", mutePort)));
    ASSERT_TRUE(WaitListening(port)) << bridge.log().toStdString();
    Client client(port);
    ASSERT_TRUE(client.connect());
    Block b{};
    ASSERT_TRUE(WaitUntil([&] { return client.read(2, b) == 0 && b[kState] == 1 && Counter(b) > 5; }, 10))
        << bridge.log().toStdString();

    ::kill(static_cast<pid_t>(mute.processId()), SIGSTOP);
    QElapsedTimer clock;
    clock.start();
    const bool shown = WaitUntil([&] { return client.read(2, b) == 0 && b[kState] == 2; }, 3.0 + 0.5);
    const double seconds = clock.elapsed() / 1000.0;
    ::kill(static_cast<pid_t>(mute.processId()), SIGCONT);
    ASSERT_TRUE(shown) << "state " << b[kState] << "\n" << bridge.log().toStdString();
    std::printf("state 2 shown %.2f s after the sensor stopped answering\n", seconds);
    EXPECT_GE(seconds, 2.5); // not before the exchange limit
    EXPECT_GE(b[kSeconds], 2);
    const quint32 frozen = Counter(b);

    Block g{};
    ASSERT_EQ(client.read(1, g), 0);
    EXPECT_EQ(g[kState], 1);
    const quint32 first = Counter(g);
    Sleep(1.0);
    ASSERT_EQ(client.read(1, g), 0);
    EXPECT_GT(Counter(g), first + 10);
    // Woken again it is back after the retry pause, its counter going on from where it was.
    EXPECT_TRUE(
        WaitUntil([&] { return client.read(2, b) == 0 && b[kState] == 1 && Counter(b) > frozen; }, 5));
    EXPECT_TRUE(bridge.running());
    EXPECT_FALSE(bridge.log().contains("broker")) << bridge.log().toStdString();
    EXPECT_EQ(bridge.terminate(), 0);
    mute.kill();
    mute.waitForFinished(5000);
}

// 20 clients reading 10 times a second each cost the sensors (almost) none of their frames.
TEST(BridgeModbusTest, twentyClientsPollingKeepEverySensorsFrameRate) {
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0", "--count", "2"}));
    const int port = FreePort();
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start(ModbusSection(port, "max_clients = 32\n") + SensorSection("a", sim.ports[0]) +
                             SensorSection("b", sim.ports[1])));
    ASSERT_TRUE(WaitListening(port)) << bridge.log().toStdString();
    Client meter(port);
    ASSERT_TRUE(meter.connect());
    ASSERT_TRUE(WaitUntil(
        [&] {
            Block b{};
            return meter.read(2, b) == 0 && Counter(b) > 10;
        },
        10));
    constexpr double kWindow = 5.0;
    // The limit: one frame per 50 ms pause plus the exchange, as the sensor gives it with nobody else.
    const double limit[2] = {FrameRate(meter, 1, kWindow), FrameRate(meter, 2, kWindow)};

    constexpr int kClients = 20;
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] {
            Client c(port);
            if (!c.connect()) {
                ++failures;
                return;
            }
            auto next = std::chrono::steady_clock::now();
            while (!stop) {
                Block b{};
                (c.read(1 + i % 2, b, i % 4 >= 2) == 0 ? reads : failures)++;
                next += std::chrono::milliseconds(100);
                std::this_thread::sleep_until(next);
            }
        });
    Sleep(0.5);
    const int readsBefore = reads;
    const double loaded[2] = {FrameRate(meter, 1, kWindow), FrameRate(meter, 2, kWindow)};
    const int readsDuring = reads - readsBefore;
    stop = true;
    for (auto& t : threads)
        t.join();

    std::printf("nominal ceiling 20.0 frames/s (50 ms pause, no exchange)\n");
    for (int k = 0; k < 2; ++k)
        std::printf("sensor %d: %.2f frames/s alone, %.2f with %d clients (%.3f)\n", k + 1, limit[k],
                    loaded[k], kClients, loaded[k] / limit[k]);
    std::printf("client reads: %d in %.0f s (%.1f/s), failures %d\n", readsDuring, 2 * kWindow,
                readsDuring / (2 * kWindow), failures.load());
    EXPECT_EQ(failures, 0);
    EXPECT_GE(readsDuring, 0.9 * kClients * 10 * 2 * kWindow);
    for (int k = 0; k < 2; ++k) {
        EXPECT_GT(limit[k], 15.0);
        EXPECT_GE(loaded[k], 0.97 * limit[k]) << "sensor " << k + 1;
    }
    EXPECT_EQ(bridge.terminate(), 0);
}

// A client sending noise, or stopping in the middle of a request, is dropped and the others go on;
// one past max_clients is closed at once, and a freed place can be taken again.
TEST(BridgeModbusTest, noiseAndTooManyClientsAreDroppedWhileTheOthersGoOn) {
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0"}));
    const int port = FreePort();
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start(ModbusSection(port, "max_clients = 3\n") + SensorSection("a", sim.ports[0])));
    ASSERT_TRUE(WaitUntil([&] { return bridge.log().contains("modbus: listening"); }, 10));
    Client good(port);
    ASSERT_TRUE(good.connect());
    Block b{};
    // The sensor is online once its version and parameter set are read (each waits for the line
    // to settle after its answer).
    ASSERT_TRUE(WaitUntil([&] { return good.read(1, b) == 0 && b[kState] == 1; }, 10));

    std::mt19937 random(1234);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const int noisy = RawConnect(port);
        ASSERT_GE(noisy, 0);
        std::vector<char> noise(64 + round * 50);
        for (char& c : noise)
            c = static_cast<char>(random());
        ASSERT_EQ(::send(noisy, noise.data(), noise.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(noise.size()));
        EXPECT_TRUE(ClosedByPeer(noisy, 2.0));
        ::close(noisy);
        EXPECT_EQ(good.read(1, b), 0);
        EXPECT_EQ(b[kState], 1);
    }
    // The log comes through the pipe, read while the loop runs.
    EXPECT_TRUE(WaitUntil([&] { return bridge.log().contains("modbus: client dropped"); }, 2))
        << bridge.log().toStdString();

    // One that stops in the middle of a request costs the receive timeout once and goes.
    const int stalling = RawConnect(port);
    ASSERT_GE(stalling, 0);
    const unsigned char half[] = {0, 1, 0, 0, 0, 6, 1, 4}; // header and function, no address yet
    ASSERT_EQ(::send(stalling, half, sizeof half, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof half));
    QElapsedTimer stall;
    stall.start();
    EXPECT_TRUE(ClosedByPeer(stalling, 2.0));
    EXPECT_LT(stall.elapsed(), 1000);
    ::close(stalling);
    EXPECT_EQ(good.read(1, b), 0);

    Client second(port), third(port);
    ASSERT_TRUE(second.connect() && third.connect());
    ASSERT_EQ(second.read(1, b), 0);
    ASSERT_EQ(third.read(1, b), 0);
    const int fourth = RawConnect(port);
    ASSERT_GE(fourth, 0);
    EXPECT_TRUE(ClosedByPeer(fourth, 1.0));
    ::close(fourth);
    for (Client* c : {&good, &second, &third})
        EXPECT_EQ(c->read(1, b), 0);
    modbus_close(third.ctx());
    Sleep(0.3);
    Client again(port);
    ASSERT_TRUE(again.connect());
    EXPECT_EQ(again.read(1, b), 0);
    EXPECT_EQ(bridge.terminate(), 0);
}

} // namespace
