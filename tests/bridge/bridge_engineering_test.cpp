// SPDX-License-Identifier: Apache-2.0
// hue3-bridge's engineering port end to end: the real bridge in front of the simulated sensor (over
// loopback TCP or its paced pseudo-terminal), a real mosquitto, the real hue3ctl and raw sockets as
// clients.
#include "engineeringtestsupport.h"
#include "link/parameterfile.h"
#include "link/sensorwords.h"
#include "sim/simserver.h"
#include "tests/ctl/ctltestsupport.h"
#include "tests/support/simline.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

using namespace hue3::bridgetest;
using hue3::test::RunCtl;

::testing::AssertionResult GaplessFromOne(const std::vector<qint64>& seqs) {
    for (std::size_t i = 0; i < seqs.size(); ++i)
        if (seqs[i] != static_cast<qint64>(i) + 1)
            return ::testing::AssertionFailure() << "frame " << i << " has seq " << seqs[i];
    return ::testing::AssertionSuccess();
}

QByteArray RequestFrame(uint16_t order) {
    QByteArray f(static_cast<int>(kFrameBytes), '\0');
    auto* b = reinterpret_cast<unsigned char*>(f.data());
    EncodeWord(b, 0, linkConstants.sync);
    EncodeWord(b, 2, order);
    return f;
}

// The sensor serves TCP and its pseudo-terminal at once: the bridge takes one, hue3ctl's direct
// look at the sensor goes over TCP.
class EngineeringTest : public ::testing::TestWithParam<SensorLineKind> {
protected:
    void SetUp() override {
        ASSERT_TRUE(broker.start()) << "mosquitto did not start";
        SimServerOptions o;
        o.tcp = true;
        o.tcpPort = 0;
        o.ptyPath = hue3::test::SimLinePath(dir);
        o.baud = 19200;
        std::string error;
        ASSERT_TRUE(server.start(o, error)) << error;
        sub = std::make_unique<Subscriber>(broker.port, "hue3/#");
        ASSERT_TRUE(sub->waitSubscribed());
        ASSERT_TRUE(bridge.start(SensorLineKey(GetParam(), server.tcpPort(), hue3::test::SimLinePath(dir)),
                                 MqttSection(broker.port, "eng")))
            << bridge.log().toStdString();
    }
    void TearDown() override {
        EXPECT_EQ(bridge.process.terminate(), 0) << bridge.log().toStdString();
        server.stop();
    }
    QStringList throughPort() const { return {"--tcp", "127.0.0.1:" + QString::number(bridge.port)}; }
    QStringList direct() const { return {"--tcp", "127.0.0.1:" + QString::number(server.tcpPort())}; }
    int dataFramesAtSensor() const {
        int n = 0;
        for (const auto& f : sensor.received())
            n += f.order == ORDER_DATA;
        return n;
    }
    std::vector<QJsonObject> states() {
        std::vector<QJsonObject> out;
        for (const Message& m : sub->messages("hue3/s1/state"))
            out.push_back(m.json());
        return out;
    }
    bool sawState(const QString& state) {
        for (const QJsonObject& s : states())
            if (s["state"].toString() == state) return true;
        return false;
    }

    MosquittoBroker broker;
    QTemporaryDir dir;
    SimulatedSensor sensor;
    SimServer server{sensor};
    std::unique_ptr<Subscriber> sub;
    EngineeringBridge bridge;
};

TEST_P(EngineeringTest, ctlThroughThePortReadsWhatCtlReadsOnTheSensor) {
    for (const char* command : {"version", "get"}) {
        QStringList through = throughPort(), onSensor = direct();
        through << command;
        onSensor << command;
        if (std::string(command) == "get") through << "-", onSensor << "-";
        const auto a = RunCtl(through);
        const auto b = RunCtl(onSensor);
        EXPECT_EQ(a.exitCode, 0) << command << ": " << a.err;
        EXPECT_EQ(b.exitCode, 0) << command << ": " << b.err;
        EXPECT_FALSE(a.out.empty()) << command;
        EXPECT_EQ(a.out, b.out) << command;
    }
    EXPECT_TRUE(sawState("engineering")) << "the state while a client is connected";
    EXPECT_TRUE(WaitUntil([&] { return states().back()["state"].toString() == "online"; }, 3));
}

TEST_P(EngineeringTest, framesTheClientPollsArePublishedAsTheBridgesOwnWithoutGaps) {
    Sleep(0.5);
    sensor.clearReceived();
    const auto r = RunCtl(throughPort() << "frames"
                                        << "--count"
                                        << "40");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const int atSensor = dataFramesAtSensor();
    // One exchange per frame on the line: the client's 40, and the bridge's polls that were on the line
    // or waiting for it when the client's first frame came.
    EXPECT_LE(atSensor, 42) << "the bridge polled beside the client";
    Sleep(1.0); // the bridge resumes at its pace
    EXPECT_GT(dataFramesAtSensor(), atSensor);
    const auto seqs = sub->seqs("hue3/s1/frame");
    EXPECT_TRUE(GaplessFromOne(seqs));
    EXPECT_GE(seqs.size(), 40u);
}

TEST_P(EngineeringTest, writesThroughThePortPublishTheNewSetAndOneEventNamingTheChangedWords) {
    const auto got = RunCtl(direct() << "get"
                                     << "-");
    ASSERT_EQ(got.exitCode, 0) << got.err;
    uint16_t image[parameterfile::kWords] = {};
    ASSERT_TRUE(parameterfile::Parse(got.out, image).ok);
    image[kPowerWord] = image[kPowerWord] == 600 ? 601 : 600;
    const uint16_t oldInt = image[RowWordOf(0, kRowInt)];
    image[RowWordOf(0, kRowInt)] = static_cast<uint16_t>(oldInt + 7);
    const auto sent = RunCtl(throughPort() << "send"
                                           << "-",
                             QByteArray::fromStdString(parameterfile::Text(image)));
    ASSERT_EQ(sent.exitCode, 0) << sent.err;

    ASSERT_TRUE(sub->waitFor([](const Message& m) { return m.topic == "hue3/s1/event"; }, 5));
    Sleep(1.5); // no second event for the same writes
    const auto events = sub->messages("hue3/s1/event");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].retained);
    const QJsonObject e = events[0].json();
    EXPECT_EQ(e["type"].toString(), "params changed");
    EXPECT_TRUE(e["by"].toString().startsWith("engineering 127.0.0.1:")) << e["by"].toString().toStdString();
    const QJsonArray changes = e["changes"].toArray();
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0].toObject()["name"].toString(), "power");
    EXPECT_EQ(changes[0].toObject()["new"].toInt(), image[kPowerWord]);
    EXPECT_EQ(changes[1].toObject()["word"].toInt(), static_cast<int>(RowWordOf(0, kRowInt)));
    EXPECT_EQ(changes[1].toObject()["name"].toString(), "row 0 INT");
    EXPECT_EQ(changes[1].toObject()["old"].toInt(), oldInt);
    EXPECT_EQ(changes[1].toObject()["new"].toInt(), oldInt + 7);

    const auto params = sub->messages("hue3/s1/params");
    ASSERT_GE(params.size(), 2u);
    EXPECT_EQ(params.back().json()["power"].toInt(), image[kPowerWord]);
    EXPECT_TRUE(bridge.log().contains("parameter set changed by engineering 127.0.0.1:"));
}

INSTANTIATE_TEST_SUITE_P(Lines, EngineeringTest, ::testing::Values(SensorLineKind::Tcp, SensorLineKind::Pty),
                         [](const auto& info) { return std::string(LineName(info.param)); });

// The refusals: raw clients against a bridge over TCP.
class EngineeringClientsTest : public EngineeringTest {};

TEST_P(EngineeringClientsTest, aSecondClientIsRefusedAndTheFirstKeepsTheSensor) {
    QTcpSocket first;
    first.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(bridge.port));
    ASSERT_TRUE(first.waitForConnected(2000));
    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(bridge.port));
    ASSERT_TRUE(second.waitForConnected(2000));
    EXPECT_TRUE(second.state() == QAbstractSocket::UnconnectedState || second.waitForDisconnected(2000))
        << "refused at once";
    EXPECT_TRUE(WaitUntil([&] { return bridge.log().contains("refused"); }, 2));

    first.write(RequestFrame(ORDER_VERSION));
    QByteArray answer;
    EXPECT_TRUE(WaitUntil(
        [&] {
            first.waitForReadyRead(20);
            answer += first.readAll();
            return answer.size() >= static_cast<int>(kVersionBytes);
        },
        3));
    EXPECT_EQ(answer.size(), static_cast<int>(kVersionBytes));
    EXPECT_TRUE(answer.startsWith(QByteArray::fromStdString(sensor.versionText().substr(0, 10))));
}

TEST_P(EngineeringClientsTest, aClientThatSendsJunkOrHalfAFrameIsDroppedWhileThePollingGoesOn) {
    QByteArray badOrder = RequestFrame(99);
    QByteArray badSync = RequestFrame(ORDER_DATA);
    badSync[1] = 0x54;
    const struct {
        const char* name;
        QByteArray bytes;
        const char* logged;
    } cases[] = {
        {"unknown order", badOrder, "not a request frame"},
        {"no sync word", badSync, "not a request frame"},
        {"half a frame", RequestFrame(ORDER_STORE).left(20), "half a frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sensor.clearReceived();
        const std::size_t framesBefore = sub->seqs("hue3/s1/frame").size();
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(bridge.port));
        ASSERT_TRUE(client.waitForConnected(2000));
        client.write(c.bytes);
        client.flush();
        EXPECT_TRUE(client.waitForDisconnected(3000)) << "dropped";
        // One line for the client, naming why.
        const qsizetype dropped = &c - cases + 1;
        EXPECT_TRUE(WaitUntil([&] { return bridge.log().count("dropped (") == dropped; }, 2));
        EXPECT_TRUE(bridge.log().split('\n').filter("dropped (").last().contains(c.logged))
            << bridge.log().toStdString();
        for (const auto& f : sensor.received())
            EXPECT_TRUE(f.order == ORDER_DATA || f.order == ORDER_VERSION || f.order == ORDER_READ_RAM)
                << "order " << f.order << " reached the sensor";
        EXPECT_TRUE(WaitUntil([&] { return sub->seqs("hue3/s1/frame").size() >= framesBefore + 5; }, 3))
            << "the bridge polls on";
    }
    EXPECT_TRUE(GaplessFromOne(sub->seqs("hue3/s1/frame")));
}

INSTANTIATE_TEST_SUITE_P(Lines, EngineeringClientsTest, ::testing::Values(SensorLineKind::Tcp),
                         [](const auto& info) { return std::string(LineName(info.param)); });

} // namespace
