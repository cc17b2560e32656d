// SPDX-License-Identifier: Apache-2.0
// The publish modes end to end: "change" leaves out the frames equal to the last published one,
// "rate" publishes at most N a second, always the newest frame read.
#include "bridgetestsupport.h"
#include "sim/simchildprocess.h"

#include <gtest/gtest.h>

namespace {

using namespace hue3::bridgetest;
using Clock = std::chrono::system_clock;

// A frame's measured values: everything but when it was read and its number.
QJsonObject Values(const Message& m) {
    QJsonObject o = m.json();
    o.remove("time");
    o.remove("seq");
    return o;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

class BridgePublishTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(broker.start()) << "mosquitto did not start"; }
    MosquittoBroker broker;
};

TEST_F(BridgePublishTest, aChangeSensorPublishesItsFirstFrameThenOnlyFramesThatDiffer) {
    // Two sensors that look at one target without noise (its counts far from a rounding edge), and
    // one that sees two targets in turn.
    SimChildProcess steady;
    ASSERT_TRUE(steady.start({"--tcp", "127.0.0.1:0", "--count", "2", "--scene", "0.47,0.33,0.21", "--dwell",
                              "0", "--noise", "0"}));
    SimChildProcess moving;
    ASSERT_TRUE(moving.start({"--tcp", "127.0.0.1:0", "--scene", "0.71,0.23,0.17;0.47,0.33,0.21", "--dwell",
                              "1", "--noise", "0"}));
    Subscriber sub(broker.port, "hue3/+/frame");
    ASSERT_TRUE(sub.waitSubscribed());
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start(MqttSection(broker.port, "p1") +
                             SensorSection("still", steady.ports[0], "publish = change\n") +
                             SensorSection("every", steady.ports[1]) +
                             SensorSection("moving", moving.ports[0], "publish = change\n")));
    ASSERT_TRUE(WaitUntil([&] { return sub.messages("hue3/every/frame").size() >= 80; }, 15))
        << bridge.log().toStdString();
    ASSERT_EQ(bridge.terminate(), 0) << bridge.log().toStdString();
    Sleep(0.3);

    // The premise: the steady sensors' frames are all alike (else "still" would rightly publish).
    const auto every = sub.messages("hue3/every/frame");
    for (const Message& m : every)
        ASSERT_EQ(Values(m), Values(every.front())) << m.payload.toStdString();

    const auto still = sub.messages("hue3/still/frame");
    ASSERT_EQ(still.size(), 1u) << "a steady sensor published again: " << still.back().payload.toStdString();
    EXPECT_EQ(still.front().json()["seq"].toInteger(), 1);

    // Some 4 s (as many frames as "every" read, at 20 a second) on targets that change every
    // second: a frame for each change, none in between.
    const auto moved = sub.messages("hue3/moving/frame");
    EXPECT_GE(moved.size(), 3u);
    EXPECT_LE(moved.size(), every.size() / 15 + 2);
    for (std::size_t i = 1; i < moved.size(); ++i) {
        EXPECT_NE(Values(moved[i]), Values(moved[i - 1])) << "frame " << i << " repeats the one before";
        const qint64 gap = moved[i].json()["seq"].toInteger() - moved[i - 1].json()["seq"].toInteger();
        // A second holds some 20 frames; the first target may have had only part of its second.
        if (i > 1) {
            EXPECT_GE(gap, 10) << "frame " << i;
        }
        EXPECT_GT(gap, 0) << "frame " << i;
    }
}

TEST_F(BridgePublishTest, aRateSensorPublishesAtMostNASecondAndAlwaysTheNewestFrame) {
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0", "--trace"})); // a line for each request: frames read
    Subscriber sub(broker.port, "hue3/r/frame");
    ASSERT_TRUE(sub.waitSubscribed());
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start(MqttSection(broker.port, "p2") +
                             SensorSection("r", sim.ports[0], "publish = rate\nrate = 2\n")));
    ASSERT_TRUE(sub.waitFor([](const Message&) { return true; }, 10)) << bridge.log().toStdString();
    Sleep(4.5);
    const auto during = sub.messages("hue3/r/frame");
    ASSERT_EQ(bridge.terminate(), 0) << bridge.log().toStdString();
    sim.stop();
    Sleep(0.3);
    const auto all = sub.messages("hue3/r/frame");

    // At most 2 a second, and not fewer: some 20 frames a second are read.
    ASSERT_GE(during.size(), 2u);
    const double span = Seconds(during.back().arrived - during.front().arrived);
    EXPECT_GE(span, 3.5);
    EXPECT_LE(static_cast<double>(during.size() - 1), 2 * span + 0.5) << "over " << span << " s";
    EXPECT_GE(static_cast<double>(during.size() - 1), 2 * span - 1.5) << "over " << span << " s";
    for (std::size_t i = 1; i < during.size(); ++i) {
        // The pace is 0.5 s; the broker in between adds a little jitter.
        EXPECT_GE(Seconds(during[i].arrived - during[i - 1].arrived), 0.4) << "frame " << i;
        const qint64 jump = during[i].json()["seq"].toInteger() - during[i - 1].json()["seq"].toInteger();
        EXPECT_GE(jump, 5) << "frame " << i;
    }
    // Each is the newest frame read when it left (a frame's pause old at most), not one that waited
    // since the last went out (some 0.45 s).
    for (const Message& m : during) {
        const QDateTime read = QDateTime::fromString(m.json()["time"].toString(), Qt::ISODateWithMs);
        const auto age =
            m.arrived - Clock::from_time_t(0) - std::chrono::milliseconds(read.toMSecsSinceEpoch());
        EXPECT_LT(Seconds(age), 0.3) << m.payload.toStdString();
    }
    // What was waiting at the end leaves with the stop: the last seq is the last frame that the next
    // request vouched for, the one before the last read (or the one before that, when a request was
    // on the line as it stopped). The last frame read is never vouched for and never leaves.
    const qint64 read = sim.output().count("order 5\n");
    const qint64 last = all.back().json()["seq"].toInteger();
    EXPECT_GE(last, read - 2) << "frames read " << read;
    EXPECT_LE(last, read - 1);
}

} // namespace
