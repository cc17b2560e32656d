// SPDX-License-Identifier: Apache-2.0
// The bridge against a sensor whose answers come shifted: junk before each answer pushes its last
// bytes behind the count, and they come late. No shifted frame reaches MQTT or the Modbus registers
// and no shifted parameter set is published: beside it a sound sensor on the same target without
// noise shows what the simulator sent.
#include "bridgetestsupport.h"
#include "link/codec.h"
#include "sim/simchildprocess.h"

#include <modbus/modbus.h>

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace hue3::bridgetest;

constexpr int kRegisters = 14;
constexpr int kRed = 4; // red .. temp and the mode: the frame's values
using Block = std::array<uint16_t, kRegisters>;

// What a message carries apart from when it left and its number.
std::string Values(const Message& m) {
    QJsonObject o = m.json();
    o.remove("time");
    o.remove("seq");
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

struct ShiftedCase {
    const char* name;
    uint16_t order; // the answers that come shifted
    int tailMs;     // how late their last 2 bytes come
};

TEST(BridgeShiftedTest, nothingShiftedIsPublishedOverMqttOrModbus) {
    const ShiftedCase cases[] = {
        {"frames, tail 20 ms late", ORDER_DATA, 20},
        {"frames, tail 100 ms late", ORDER_DATA, 100},
        {"parameter set, tail 200 ms late", ORDER_READ_RAM, 200},
    };
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    int round = 0;
    for (const ShiftedCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimChildProcess sim;
        ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0", "--count", "2", "--scene", "0.47,0.33,0.21", "--dwell",
                               "0", "--noise", "0", "--trace", "--fault-sensor", "2", "--fault-order",
                               QString::number(c.order), "--junk-before", "2", "--late-tail",
                               "2:" + QString::number(c.tailMs)}));
        // Topics of their own each round: the broker keeps the last parameter set of a topic.
        const std::string clean = "clean" + std::to_string(round);
        const std::string shifted = "shifted" + std::to_string(round++);
        Subscriber sub(broker.port, "hue3/#");
        ASSERT_TRUE(sub.waitSubscribed());
        const int port = FreePort();
        BridgeProcess bridge;
        ASSERT_TRUE(bridge.start(
            MqttSection(broker.port, "s" + QByteArray::number(round)) + "[modbus]\nport = " +
            QByteArray::number(port) + "\n" + SensorSection(QByteArray::fromStdString(clean), sim.ports[0]) +
            SensorSection(QByteArray::fromStdString(shifted), sim.ports[1], "unit = 2\n")));

        // The registers, read all along: the shifted unit's, once it has a frame, are the sound one's.
        modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
        modbus_set_response_timeout(ctx, 2, 0);
        ASSERT_TRUE(WaitUntil([&] { return modbus_connect(ctx) == 0; }, 10)) << bridge.log().toStdString();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3000) {
            Block a{}, b{};
            modbus_set_slave(ctx, 1);
            const bool soundRead = modbus_read_input_registers(ctx, 0, kRegisters, a.data()) == kRegisters;
            modbus_set_slave(ctx, 2);
            const bool shiftedRead = modbus_read_input_registers(ctx, 0, kRegisters, b.data()) == kRegisters;
            const quint32 frames = static_cast<quint32>(b[2]) << 16 | b[3];
            if (soundRead && shiftedRead && frames > 0) {
                ASSERT_EQ(std::vector<uint16_t>(b.begin() + kRed, b.end()),
                          std::vector<uint16_t>(a.begin() + kRed, a.end()))
                    << "register values other than the simulator sent, frame " << frames;
            }
            Sleep(0.02);
        }
        modbus_close(ctx);
        modbus_free(ctx);
        ASSERT_EQ(bridge.terminate(), 0) << bridge.log().toStdString();
        Sleep(0.3);

        const auto sound = sub.messages("hue3/" + clean + "/frame");
        ASSERT_GE(sound.size(), 30u) << bridge.log().toStdString();
        for (const std::string topic : {"frame", "params"}) {
            const auto reference = sub.messages("hue3/" + clean + "/" + topic);
            ASSERT_FALSE(reference.empty()) << topic;
            for (const Message& m : sub.messages("hue3/" + shifted + "/" + topic))
                ASSERT_EQ(Values(m), Values(reference.front())) << "published shifted: " << m.topic;
        }
        // The shifted answers were read whole: before they were held back they went out.
        sim.stop();
        const QByteArray asked =
            "127.0.0.1:" + QByteArray::number(sim.ports[1]) + " order " + QByteArray::number(c.order) + "\n";
        EXPECT_GE(sim.output().count(asked), 2);
    }
}

} // namespace
