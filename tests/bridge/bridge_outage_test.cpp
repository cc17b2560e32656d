// SPDX-License-Identifier: Apache-2.0
// An outage as a PLC and a subscriber see it: a sensor that falls silent (its simulator stopped with
// SIGSTOP, so the line stays open and the retries reach a socket that takes the connection but never
// answers) reads "no answer" from the first failure until it is back, in the Modbus state register
// and in the retained MQTT state, however many retries run meanwhile.
#include "modbustestsupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>

namespace {

using namespace hue3::bridgetest;

TEST(BridgeOutageTest, aSensorSilentFor14SecondsReadsNoAnswerThroughout) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    const int simPort = FreePort();
    QProcess sim;
    sim.start(QCoreApplication::applicationDirPath() + "/hue3-sensor-sim",
              {"--tcp", "127.0.0.1:" + QString::number(simPort)});
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(WaitUntil([&] { return sim.readAllStandardOutput().contains("listening"); }, 10));
    Subscriber sub(broker.port, "hue3/m/state");
    ASSERT_TRUE(sub.waitSubscribed());
    const int port = FreePort();
    BridgeProcess bridge;
    ASSERT_TRUE(
        bridge.start(MqttSection(broker.port, "outage") + ModbusSection(port) + SensorSection("m", simPort)));
    ASSERT_TRUE(WaitListening(port)) << bridge.log().toStdString();
    Client client(port);
    ASSERT_TRUE(client.connect());
    Block b{};
    ASSERT_TRUE(WaitUntil([&] { return client.read(1, b) == 0 && b[kState] == 1 && Counter(b) > 3; }, 10))
        << bridge.log().toStdString();
    const std::size_t statesBefore = sub.messages().size();

    ::kill(static_cast<pid_t>(sim.processId()), SIGSTOP);
    // Register 0 ten times a second for 14 s: online until the first failure, then no answer only.
    std::map<int, int> seen; // state: reads after the first failure
    int failedReads = 0;
    bool failed = false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 14000) {
        if (client.read(1, b) != 0) {
            ++failedReads;
        } else if (failed || b[kState] != 1) {
            failed = true;
            ++seen[b[kState]];
        }
        Sleep(0.1);
    }
    const QString log = bridge.log();
    // What one who comes now is shown: the retained state, as the outage began.
    Subscriber mid(broker.port, "hue3/m/state");
    ASSERT_TRUE(mid.waitFor([](const Message& m) { return m.retained; }, 5));
    ::kill(static_cast<pid_t>(sim.processId()), SIGCONT);
    EXPECT_EQ(failedReads, 0);
    EXPECT_EQ(seen.size(), 1u) << "states read: " << [&] {
        std::string s;
        for (const auto& [state, n] : seen)
            s += std::to_string(state) + " x" + std::to_string(n) + " ";
        return s;
    }();
    EXPECT_GT(seen[2], 60); // from some 3 s on (the data frame's limit), no answer
    // Retries ran meanwhile: the line was opened again and the version asked for.
    EXPECT_GE(log.count("next try in"), 1) << log.toStdString();

    // One retained state for the whole outage, and the outage's first failure its since.
    const auto states = sub.messages();
    ASSERT_EQ(states.size(), statesBefore + 1) << states.back().payload.toStdString();
    EXPECT_EQ(states.back().json()["state"].toString(), "no answer");
    EXPECT_EQ(mid.messages().front().json()["state"].toString(), "no answer");
    EXPECT_EQ(mid.messages().front().json()["since"], states.back().json()["since"]);
    // Back: online again, with a since of its own.
    ASSERT_TRUE(sub.waitFor([](const Message& m) { return m.json()["state"].toString() == "online"; }, 20));
    ASSERT_TRUE(WaitUntil([&] { return client.read(1, b) == 0 && b[kState] == 1; }, 20))
        << bridge.log().toStdString();
    const auto after = sub.messages();
    EXPECT_EQ(after[statesBefore + 1].json()["state"].toString(), "online");
    EXPECT_NE(after[statesBefore + 1].json()["since"], after[statesBefore].json()["since"]);
    EXPECT_EQ(bridge.terminate(), 0);
    sim.kill();
    sim.waitForFinished(5000);
}

} // namespace
