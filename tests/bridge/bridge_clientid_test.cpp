// SPDX-License-Identifier: Apache-2.0
// Two bridges on one host with their default client ids (one configuration per line of sensors): the
// ids differ by the configuration's name, so the broker keeps both connected instead of dropping the
// older of two connections with one id, over and over.
#include "bridgetestsupport.h"
#include "sim/simchildprocess.h"

#include <gtest/gtest.h>

#include <QSysInfo>

namespace {

using namespace hue3::bridgetest;

TEST(BridgeClientIdTest, twoBridgesWithDefaultIdsOnOneBrokerBothStayConnected) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0", "--count", "2"}));
    Subscriber sub(broker.port, "hue3/bridge/+/state");
    ASSERT_TRUE(sub.waitSubscribed());

    const QByteArray mqtt = "[mqtt]\nhost = 127.0.0.1\nport = " + QByteArray::number(broker.port) + "\n";
    BridgeProcess line3, line4;
    ASSERT_TRUE(line3.start(mqtt + SensorSection("a", sim.ports[0]), "line3.ini"));
    ASSERT_TRUE(line4.start(mqtt + SensorSection("b", sim.ports[1]), "line4.ini"));
    const std::string host = QSysInfo::machineHostName().toStdString();
    const std::string id3 = "hue3-bridge-" + host + "-line3", id4 = "hue3-bridge-" + host + "-line4";
    for (BridgeProcess* b : {&line3, &line4})
        ASSERT_TRUE(WaitUntil([&] { return b->log().contains("connected as"); }, 10))
            << b->log().toStdString();
    Sleep(3.0); // one id for both would have each knock the other off several times by now

    for (const auto& [bridge, id] : {std::pair{&line3, id3}, std::pair{&line4, id4}}) {
        const QString log = bridge->log();
        EXPECT_EQ(log.count("connected as "), 1) << log.toStdString();
        EXPECT_TRUE(log.contains(QString::fromStdString("connected as " + id))) << log.toStdString();
        EXPECT_FALSE(log.contains("connection lost")) << log.toStdString();
        const auto states = sub.messages("hue3/bridge/" + id + "/state");
        ASSERT_FALSE(states.empty()) << id;
        EXPECT_EQ(states.back().payload, "online") << id;
        EXPECT_TRUE(bridge->running());
    }
    EXPECT_EQ(line3.terminate(), 0);
    EXPECT_EQ(line4.terminate(), 0);
}

} // namespace
