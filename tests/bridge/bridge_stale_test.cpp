// SPDX-License-Identifier: Apache-2.0
// What a subscriber that comes late, or after a crash, can trust: every sensor's retained state
// names its bridge, so the bridge's retained "offline" marks it stale; a bridge that starts again
// replaces every state before it says anything else; and a steady sensor in change mode still
// sends a frame every max_interval. The real executable, simulated sensors and mosquitto.
#include "bridgetestsupport.h"
#include "sim/simchildprocess.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace hue3::bridgetest;

class BridgeStaleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(broker.start()) << "mosquitto did not start"; }
    MosquittoBroker broker;
};

QByteArray Sensors(const SimChildProcess& sim, const QByteArray& extra = {}) {
    QByteArray ini;
    for (std::size_t k = 0; k < sim.ports.size(); ++k)
        ini += SensorSection("k" + QByteArray::number(static_cast<int>(k) + 1), sim.ports[k], extra);
    return ini;
}

// SIGKILL: nothing of the bridge's own says goodbye. A subscriber that comes afterwards sees the will
// and, by their bridge field, that every sensor state it is shown is that dead bridge's word.
TEST_F(BridgeStaleTest, afterACrashEverySensorStateNamesTheBridgeWhoseWillSaysOffline) {
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0", "--count", "3"}));
    Subscriber sub(broker.port, "hue3/+/state");
    ASSERT_TRUE(sub.waitSubscribed());
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start(MqttSection(broker.port, "crashy") + Sensors(sim)));
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::set<std::string> online;
            for (const Message& m : sub.messages())
                if (m.json()["state"].toString() == "online") online.insert(m.topic);
            return online.size() == 3;
        },
        10))
        << bridge.log().toStdString();
    bridge.kill();

    Subscriber later(broker.port, "hue3/#");
    ASSERT_TRUE(later.waitFor([](const Message& m) { return m.topic == "hue3/bridge/crashy/state"; }, 5));
    ASSERT_TRUE(WaitUntil([&] { return later.messages().size() >= 4; }, 5)); // the will and the states
    const auto will = later.messages("hue3/bridge/crashy/state");
    EXPECT_TRUE(will.front().retained);
    EXPECT_EQ(will.front().payload, "offline");
    for (const char* name : {"k1", "k2", "k3"}) {
        SCOPED_TRACE(name);
        const auto states = later.messages(std::string("hue3/") + name + "/state");
        ASSERT_EQ(states.size(), 1u);
        EXPECT_TRUE(states.front().retained);
        const QJsonObject s = states.front().json();
        EXPECT_EQ(s["state"].toString(), "online"); // what the bridge said last: stale
        EXPECT_EQ(s["bridge"].toString(), "crashy");
    }
}

// A bridge that starts again after a crash: the first of its messages are its own "online", then
// every sensor's state, and only then parameter sets and frames.
TEST_F(BridgeStaleTest, aBridgeThatStartsAgainReplacesEveryStateBeforeAnythingElse) {
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0", "--count", "3"}));
    const QByteArray ini = MqttSection(broker.port, "again") + Sensors(sim);
    {
        BridgeProcess first;
        ASSERT_TRUE(first.start(ini));
        Subscriber sub(broker.port, "hue3/k3/frame");
        ASSERT_TRUE(sub.waitFor([](const Message&) { return true; }, 10)) << first.log().toStdString();
        first.kill();
    }
    Subscriber sub(broker.port, "hue3/#");
    ASSERT_TRUE(sub.waitSubscribed());
    ASSERT_TRUE(WaitUntil([&] { return sub.messages().size() >= 7; }, 5)); // the retained ones
    Sleep(0.3);
    const std::size_t retained = sub.messages().size();
    BridgeProcess second;
    ASSERT_TRUE(second.start(ini));
    ASSERT_TRUE(sub.waitFor([](const Message& m) { return m.topic == "hue3/k3/frame"; }, 10))
        << second.log().toStdString();
    const auto all = sub.messages();
    std::vector<std::string> order;
    for (std::size_t i = retained; i < all.size() && order.size() < 4; ++i)
        order.push_back(all[i].topic);
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order.front(), "hue3/bridge/again/state");
    EXPECT_EQ(all[retained].payload, "online");
    EXPECT_EQ(std::set<std::string>(order.begin() + 1, order.end()),
              (std::set<std::string>{"hue3/k1/state", "hue3/k2/state", "hue3/k3/state"}));
    for (std::size_t i = retained + 1; i < retained + 4; ++i) {
        EXPECT_EQ(all[i].json()["bridge"].toString(), "again");
        // This run's, not the one the broker kept from the run before.
        for (std::size_t k = 0; k < retained; ++k)
            if (all[k].topic == all[i].topic) {
                EXPECT_NE(all[i].json()["since"], all[k].json()["since"]);
            }
    }
    EXPECT_EQ(second.terminate(), 0);
}

// A steady sensor in change mode sends a frame every max_interval (1 s here), equal to the last: a
// subscriber that comes late gets the values within that. The changes alone would send none.
TEST_F(BridgeStaleTest, aLateSubscriberGetsASteadyChangeSensorsValuesWithinMaxInterval) {
    SimChildProcess steady;
    ASSERT_TRUE(steady.start({"--tcp", "127.0.0.1:0", "--count", "2", "--scene", "0.47,0.33,0.21", "--dwell",
                              "0", "--noise", "0"}));
    Subscriber early(broker.port, "hue3/+/frame");
    ASSERT_TRUE(early.waitSubscribed());
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start(MqttSection(broker.port, "late") +
                             SensorSection("paced", steady.ports[0], "publish = change\nmax_interval = 1\n") +
                             SensorSection("quiet", steady.ports[1], "publish = change\n")));
    ASSERT_TRUE(early.waitFor([](const Message& m) { return m.topic == "hue3/quiet/frame"; }, 10))
        << bridge.log().toStdString();
    Sleep(2.0);
    Subscriber late(broker.port, "hue3/+/frame");
    ASSERT_TRUE(late.waitSubscribed());
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(late.waitFor([](const Message& m) { return m.topic == "hue3/paced/frame"; }, 3));
    EXPECT_LT(clock.elapsed(), 1300);
    Sleep(3.0);
    ASSERT_EQ(bridge.terminate(), 0);

    const auto paced = early.messages("hue3/paced/frame");
    // Some 6 s at one a second; each frame equal to the first but for its time and number.
    EXPECT_GE(paced.size(), 5u);
    EXPECT_LE(paced.size(), 8u);
    for (std::size_t i = 1; i < paced.size(); ++i) {
        QJsonObject a = paced[i].json(), b = paced[0].json();
        for (const char* key : {"time", "seq"}) {
            a.remove(key);
            b.remove(key);
        }
        EXPECT_EQ(a, b) << "frame " << i;
        const double gap = std::chrono::duration<double>(paced[i].arrived - paced[i - 1].arrived).count();
        EXPECT_GT(gap, 0.9) << "frame " << i;
        EXPECT_LT(gap, 1.2) << "frame " << i;
    }
    // The default is 10 s: nothing since the first frame, and the late one got none.
    EXPECT_EQ(early.messages("hue3/quiet/frame").size(), 1u);
    EXPECT_TRUE(late.messages("hue3/quiet/frame").empty());
}

} // namespace
