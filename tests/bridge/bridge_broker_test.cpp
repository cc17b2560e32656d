// SPDX-License-Identifier: Apache-2.0
// A broker that refuses what the bridge sends, or stalls and dies under it: what the bridge keeps
// stays bounded, its log stays short, and what does arrive arrives once and in order.
#include "bridgetestsupport.h"
#include "sim/simchildprocess.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace hue3::bridgetest;

QByteArray Sensors(const SimChildProcess& sim) {
    QByteArray ini;
    for (std::size_t k = 0; k < sim.ports.size(); ++k)
        ini += SensorSection("s" + QByteArray::number(static_cast<int>(k) + 1), sim.ports[k]);
    return ini;
}

// The connections the broker accepted from CLIENT, from its own log.
int Connections(const MosquittoBroker& broker, const QString& client) {
    QFile f(broker.dir() + "/mosquitto.log");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return static_cast<int>(QString::fromUtf8(f.readAll()).count(" as " + client + " "));
}

struct Refusal {
    const char* name;
    QByteArray brokerConf;
    QByteArray protocol;
    bool framesFit; // a frame (some 250 bytes) is within what the broker takes; params (2 kB) never
    const char* reason;
    // MQTT 5 says the broker's limit at once. A 3.1.1 broker closes on a message, which is found at
    // the second close (two connections a message, with a pause after each), and each message of a
    // new size it closes on is told: with 100 bytes the parameter set, then the sensor's state.
    int connections;
    int refusals;
    int logLines;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class BridgeRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(BridgeRefusalTest, theRefusedMessageIsDroppedAndToldOnceWhileTheRestFlows) {
    const Refusal& c = GetParam();
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start(c.brokerConf));
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0", "--count", "4"}));
    Subscriber sub(broker.port, "hue3/#");
    ASSERT_TRUE(sub.waitSubscribed());
    BridgeProcess bridge;
    ASSERT_TRUE(
        bridge.start(MqttSection(broker.port, "r1", "protocol = " + c.protocol + "\n") + Sensors(sim)));
    Sleep(2.0);
    const long rssBefore = bridge.rssKb();
    Sleep(6.0);
    const long rssAfter = bridge.rssKb();
    const QString log = bridge.log();
    ASSERT_TRUE(bridge.running()) << log.toStdString();
    ASSERT_EQ(bridge.terminate(), 0);
    Sleep(0.3);

    // No reconnect four times a second.
    EXPECT_GE(Connections(broker, "r1"), 1);
    EXPECT_LE(Connections(broker, "r1"), c.connections);
    EXPECT_GE(log.count("refused"), 1) << log.toStdString();
    EXPECT_LE(log.count("refused"), c.refusals) << log.toStdString();
    EXPECT_TRUE(log.contains(c.reason)) << log.toStdString();
    EXPECT_LT(log.count('\n'), c.logLines) << log.toStdString();
    RecordProperty("rssGrowthKb", static_cast<int>(rssAfter - rssBefore));
    EXPECT_LT(rssAfter - rssBefore, 4000) << "kB grown in 6 s";
    EXPECT_TRUE(sub.messages("hue3/s1/params").empty());
    // The bridge's own retained state is small and always fits.
    ASSERT_FALSE(sub.messages("hue3/bridge/r1/state").empty());
    EXPECT_EQ(sub.messages("hue3/bridge/r1/state").front().payload, "online");
    if (c.framesFit)
        for (const char* name : {"s1", "s2", "s3", "s4"}) {
            const auto seqs = sub.seqs(std::string("hue3/") + name + "/frame");
            EXPECT_GT(seqs.size(), 80u) << name; // some 19 a second for 8 s
            EXPECT_TRUE(Gapless(seqs)) << name;
        }
    else
        EXPECT_TRUE(sub.messages("hue3/s1/frame").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Brokers, BridgeRefusalTest,
    ::testing::Values(
        // It says its limit in CONNACK; libmosquitto refuses larger messages before they leave.
        Refusal{"packetOf100", "max_packet_size 100\n", "5", false,
                "larger than the 100 bytes the broker takes", 1, 1, 20},
        Refusal{"packetOf1000", "max_packet_size 1000\n", "5", true,
                "larger than the 1000 bytes the broker takes", 1, 1, 20},
        // It closes the connection without a word on a message larger than its largest packet.
        Refusal{"packetOf100_311", "max_packet_size 100\n", "3.1.1", false,
                "the broker closes the connection on it", 5, 2, 40},
        Refusal{"packetOf1000_311", "max_packet_size 1000\n", "3.1.1", true,
                "the broker closes the connection on it", 3, 1, 40}),
    [](const auto& info) { return std::string(info.param.name); });

// At qos 0 the window counts what the library has not written yet. A message it writes at once is
// told as published before its call returns and must not stay counted; one it queues (a line of
// many sensors says more states at the start than the socket takes at once) leaves the window when
// the loop writes it, with nothing read for it. Either way lost, the bridge stops after 200 messages.
struct Qos0Line {
    const char* name;
    int sensors;
};

void PrintTo(const Qos0Line& l, std::ostream* os) {
    *os << l.name;
}

class BridgeQos0Test : public ::testing::TestWithParam<Qos0Line> {};

TEST_P(BridgeQos0Test, framesKeepFlowingPastTheWindow) {
    const Qos0Line& line = GetParam();
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0", "--count", QString::number(line.sensors)}));
    Subscriber sub(broker.port, "hue3/+/frame");
    ASSERT_TRUE(sub.waitSubscribed());
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start(MqttSection(broker.port, "q0", "qos = 0\n") + Sensors(sim)));
    Sleep(6.0);
    ASSERT_TRUE(bridge.running()) << bridge.log().toStdString();
    std::map<std::string, std::size_t> perSensor;
    for (const Message& m : sub.messages())
        ++perSensor[m.topic];
    std::size_t total = 0;
    for (int k = 1; k <= line.sensors; ++k) {
        const std::string topic = "hue3/s" + std::to_string(k) + "/frame";
        EXPECT_GT(perSensor[topic], 60u) << topic; // some 19 a second once online
        total += perSensor[topic];
    }
    EXPECT_GT(total, 400u); // twice the window
}

INSTANTIATE_TEST_SUITE_P(Lines, BridgeQos0Test,
                         ::testing::Values(Qos0Line{"fourSensors_writtenAtOnce", 4},
                                           Qos0Line{"manySensors_writtenByTheLoop", 256}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stalled (SIGSTOP) with its connections open, then ended without reading what waited, three times:
// the bridge resends what was not acknowledged, and only the bridge (a fresh libmosquitto client for
// each connection), so nothing arrives twice that the broker had not taken before it went.
TEST(BridgeOutageTest, afterStallsAndEndsOfTheBrokerFramesArriveOnceAndInOrder) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0", "--count", "3"}));
    // A session the broker keeps across its restarts, so that nothing depends on who reconnects first.
    Subscriber sub(broker.port, "hue3/+/frame", "outage-keeper", true);
    ASSERT_TRUE(sub.waitSubscribed());
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start(MqttSection(broker.port, "o1") + Sensors(sim)));
    Sleep(1.5);
    for (int k = 0; k < 3; ++k) {
        broker.signal(SIGSTOP);
        Sleep(3.0); // some 57 frames a sensor go out unacknowledged
        broker.signal(SIGTERM);
        broker.signal(SIGCONT);
        broker.stop();
        ASSERT_TRUE(broker.restart());
        Sleep(2.5);
    }
    ASSERT_TRUE(WaitUntil([&] { return sub.seqs("hue3/s1/frame").size() > 250; }, 15))
        << bridge.log().toStdString();
    ASSERT_EQ(bridge.terminate(), 0);
    Sleep(0.5);
    // A broker that dies is no broker that refuses: nothing is taken for a message it closes on.
    EXPECT_FALSE(bridge.log().contains("refused")) << bridge.log().toStdString();
    for (const char* name : {"s1", "s2", "s3"}) {
        const auto seqs = sub.seqs(std::string("hue3/") + name + "/frame");
        EXPECT_TRUE(Gapless(seqs, true)) << name;
        // What QoS 1 itself allows: the few the broker took in the instant before it stalled.
        RecordProperty(std::string("twice_") + name,
                       static_cast<int>(seqs.size() - FirstArrivals(seqs).size()));
        EXPECT_LE(seqs.size() - FirstArrivals(seqs).size(), 10u) << name << " frames came twice";
    }
}

// Stalled with its connections open: the client holds at most its window and each sensor its
// queue; the oldest frames go, and are reported, instead of the memory growing until keep-alive.
TEST(BridgeOutageTest, whileTheBrokerIsStalledWhatWaitsIsBoundedByTheQueue) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0", "--count", "8"}));
    Subscriber sub(broker.port, "hue3/#");
    ASSERT_TRUE(sub.waitSubscribed());
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start(MqttSection(broker.port, "o2", "queue = 10\nkeepalive = 60\n") + Sensors(sim)));
    Sleep(1.5);
    broker.signal(SIGSTOP);
    Sleep(8.0); // some 1,200 frames for a window of 200 and 8 queues of 10
    broker.signal(SIGCONT);
    ASSERT_TRUE(WaitUntil([&] { return sub.messages("hue3/s8/dropped").size() == 1; }, 10))
        << bridge.log().toStdString();
    Sleep(1.0);
    ASSERT_EQ(bridge.terminate(), 0);
    Sleep(0.5);
    const QString log = bridge.log();
    EXPECT_FALSE(log.contains("connection lost")) << log.toStdString();
    qint64 droppedAll = 0;
    for (int k = 1; k <= 8; ++k) {
        const std::string name = "s" + std::to_string(k);
        SCOPED_TRACE(name);
        const auto dropped = sub.messages("hue3/" + name + "/dropped");
        ASSERT_EQ(dropped.size(), 1u);
        droppedAll += dropped.front().json()["dropped"].toInteger();
        // In order, and what arrived plus what was dropped is every frame read.
        const auto seqs = sub.seqs("hue3/" + name + "/frame");
        ASSERT_FALSE(seqs.empty());
        for (std::size_t i = 1; i < seqs.size(); ++i)
            ASSERT_GT(seqs[i], seqs[i - 1]);
        EXPECT_EQ(static_cast<qint64>(seqs.size()) + dropped.front().json()["dropped"].toInteger(),
                  seqs.back());
    }
    RecordProperty("dropped", static_cast<int>(droppedAll));
    EXPECT_GT(droppedAll, 600);
}

} // namespace
