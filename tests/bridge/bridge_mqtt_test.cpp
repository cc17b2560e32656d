// SPDX-License-Identifier: Apache-2.0
// hue3-bridge end to end: the real executable between the simulated sensors and a real mosquitto,
// watched by a subscriber of the test's own.
#include "bridgetestsupport.h"
#include "sim/simchildprocess.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace hue3::bridgetest;

// Builds the ini text for three sensors by appending one section per simulator port to the given
// MQTT section. The simulator must already be running with a count of 3, because ports[0] to
// ports[2] are read without a check. The names s1 to s3 come back as the topic level the tests
// look up, such as hue3/s1/frame.
QByteArray ThreeSensors(const SimChildProcess& sim, const QByteArray& mqtt) {
    QByteArray ini = mqtt;
    const char* names[] = {"s1", "s2", "s3"};
    for (int k = 0; k < 3; ++k)
        ini += SensorSection(names[k], sim.ports[k]);
    return ini;
}

// GoogleTest makes a new fixture object for each TEST_F, so each test has its own broker and no
// retained message or kept session carries over from another test. A failed assertion in SetUp
// skips the test body.
class BridgeMqttTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(broker.start()) << "mosquitto did not start"; }
    MosquittoBroker broker;
};

TEST_F(BridgeMqttTest, everyFrameOfThreeSensorsArrivesGaplessWithRetainedStateAndParams) {
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0", "--count", "3"}));
    Subscriber sub(broker.port, "hue3/#");
    // The subscription must stand before the bridge starts, or the first frames could be published
    // with nobody listening.
    ASSERT_TRUE(sub.waitSubscribed());
    BridgeProcess bridge;
    // The id t1 comes back in the bridge's own state topic, hue3/bridge/t1/state, which is read
    // after the shutdown.
    ASSERT_TRUE(bridge.start(ThreeSensors(sim, MqttSection(broker.port, "t1"))));
    Sleep(3.0);

    // Someone who comes later learns the state and the parameter set from the retained messages.
    Subscriber late(broker.port, "hue3/s2/#");
    ASSERT_TRUE(late.waitFor([](const Message& m) { return m.topic == "hue3/s2/params"; }, 5));
    const auto state = late.messages("hue3/s2/state");
    // Fatal on purpose, since front() on an empty list is undefined.
    ASSERT_FALSE(state.empty());
    EXPECT_TRUE(state.front().retained);
    EXPECT_EQ(state.front().json()["state"].toString(), "online");
    EXPECT_FALSE(state.front().json()["version"].toString().isEmpty());
    const QJsonObject params = late.messages("hue3/s2/params").front().json();
    EXPECT_TRUE(late.messages("hue3/s2/params").front().retained);
    EXPECT_EQ(params["rows"].toArray().size(), 31);
    EXPECT_TRUE(params["rows"].toArray()[0].toObject().contains("ito"));
    EXPECT_TRUE(params.contains("calcmode") && params.contains("power") && params.contains("frei16"));

    // The bridge ends before the frames are counted, so it adds no more while the lists are
    // checked.
    ASSERT_EQ(bridge.terminate(), 0) << bridge.log().toStdString();
    for (const char* name : {"s1", "s2", "s3"}) {
        const std::string topic = std::string("hue3/") + name + "/frame";
        const auto seqs = sub.seqs(topic);
        // At 19 a second, 3 s would give 57 frames; the bound of 40 leaves about one second for
        // starting up and connecting.
        EXPECT_GE(seqs.size(), 40u) << name; // about 19 a second for 3 s
        EXPECT_TRUE(Gapless(seqs)) << name;
        const QJsonObject f = sub.messages(topic).back().json();
        for (const char* key : {"time", "red", "green", "blue", "x", "y", "int", "cno", "group", "temp"})
            EXPECT_TRUE(f.contains(key)) << key;
        EXPECT_EQ(f["calcmode"].toString(), "xy");
        EXPECT_TRUE(f["time"].toString().endsWith("Z"));
        // Ten characters of date, the T, twelve of time with milliseconds and the Z make 24.
        EXPECT_EQ(f["time"].toString().size(), 24); // 2024-05-01T12:00:00.123Z
    }
    // After SIGTERM the retained states tell the story.
    Subscriber after(broker.port, "hue3/#");
    // A new subscriber gets only what the broker has stored, so front() is the final state here;
    // the list in sub would begin with the earlier ones.
    ASSERT_TRUE(after.waitFor([](const Message& m) { return m.topic == "hue3/bridge/t1/state"; }, 5));
    EXPECT_EQ(after.messages("hue3/bridge/t1/state").front().payload, "offline");
    ASSERT_TRUE(after.waitFor([](const Message& m) { return m.topic == "hue3/s3/state"; }, 5));
    EXPECT_EQ(after.messages("hue3/s3/state").front().json()["state"].toString(), "closed");
    // One log line per change, not per frame.
    EXPECT_LT(bridge.log().count('\n'), 30) << bridge.log().toStdString();
}

// Counts the messages that arrive on the topic while it sleeps, so the subscriber must already be
// subscribed to it. It divides by the requested time: 38 new frames in 2 s give 19.0. One frame
// more or less shifts the result by 1/seconds, which is 0.5 for 2 s but a whole frame per second
// for 1 s.
double FramesPerSecond(Subscriber& sub, const std::string& topic, double seconds) {
    const auto before = sub.messages(topic).size();
    Sleep(seconds);
    return static_cast<double>(sub.messages(topic).size() - before) / seconds;
}

TEST_F(BridgeMqttTest, aSensorThatGoesAwayIsRetriedWhileTheOthersKeepTheirRate) {
    SimChildProcess steady;
    ASSERT_TRUE(steady.start({"--tcp", "127.0.0.1:0", "--count", "2"}));
    // The port is chosen beforehand instead of letting the simulator pick one with port 0, because
    // the replacement started later must listen at the address already written in the bridge's
    // configuration.
    const int victimPort = FreePort();
    // Held by pointer so that the process can be ended in the middle of the test and a second one
    // put in its place.
    auto victim = std::make_unique<SimChildProcess>();
    ASSERT_TRUE(victim->start({"--tcp", "127.0.0.1:" + QString::number(victimPort)}));
    Subscriber sub(broker.port, "hue3/#");
    ASSERT_TRUE(sub.waitSubscribed());
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start(MqttSection(broker.port, "t2") + SensorSection("a", steady.ports[0]) +
                             SensorSection("b", steady.ports[1]) + SensorSection("v", victimPort)));
    ASSERT_TRUE(sub.waitFor([](const Message& m) { return m.topic == "hue3/v/frame"; }, 10));
    Sleep(1.0);
    const double before = FramesPerSecond(sub, "hue3/a/frame", 2.0);

    victim.reset(); // the simulator process ends
    ASSERT_TRUE(sub.waitFor(
        [](const Message& m) {
            const QString s = m.json()["state"].toString();
            return m.topic == "hue3/v/state" && (s == "closed" || s == "no answer");
        },
        10));
    // Retries run (a few while we measure) and cost the others nothing.
    const double during = FramesPerSecond(sub, "hue3/a/frame", 3.0);
    // Sensor b is measured against a's earlier rate, as both come from the same simulator. With a
    // rate of 19 the bound is 16.15, so this window of one second needs at least 17 frames.
    const double duringB = FramesPerSecond(sub, "hue3/b/frame", 1.0);
    EXPECT_GT(before, 15.0);
    EXPECT_GT(during, 0.85 * before) << "before " << before;
    EXPECT_GT(duringB, 0.85 * before);

    // Taken while the victim is gone, so any growth beyond it comes from the new simulator. It
    // also serves the seq check below: with about 57 frames so far, a counter that began again at
    // 1 would stand near 11 after the wait and fail.
    const auto framesSoFar = sub.messages("hue3/v/frame").size();
    victim = std::make_unique<SimChildProcess>();
    ASSERT_TRUE(victim->start({"--tcp", "127.0.0.1:" + QString::number(victimPort)}));
    // Back within the growing pause (at most 4 s after the few failures so far).
    ASSERT_TRUE(sub.waitFor(
        [](const Message& m) {
            return m.topic == "hue3/v/state" && m.json()["state"].toString() == "online";
        },
        15));
    ASSERT_TRUE(WaitUntil([&] { return sub.messages("hue3/v/frame").size() > framesSoFar + 10; }, 5));
    // Its seq goes on counting; the others never missed a frame.
    EXPECT_GT(sub.seqs("hue3/v/frame").back(), static_cast<qint64>(framesSoFar));
    // Ending the bridge first makes the gap checks cover the whole run, including the outage and
    // the return of v.
    ASSERT_EQ(bridge.terminate(), 0);
    EXPECT_TRUE(Gapless(sub.seqs("hue3/a/frame")));
    EXPECT_TRUE(Gapless(sub.seqs("hue3/b/frame")));
    EXPECT_TRUE(bridge.log().contains("sensor v (127.0.0.1:" + QString::number(victimPort) + "): online"));
}

TEST_F(BridgeMqttTest, framesQueuedWhileTheBrokerIsAwayArriveInOrderAfterItReturns) {
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0", "--count", "3"}));
    // A session the broker keeps across its restart, so that nothing depends on who reconnects first.
    auto sub = std::make_unique<Subscriber>(broker.port, "hue3/+/frame", "keeper", true);
    ASSERT_TRUE(sub->waitSubscribed());
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start(ThreeSensors(sim, MqttSection(broker.port, "t3"))));
    Sleep(1.5);
    broker.stop();
    Sleep(3.0); // about 60 frames a sensor wait in the queue
    ASSERT_TRUE(broker.restart());
    // About 28 frames from before the outage and 57 queued ones make only 85, so passing 120 also
    // needs live frames after the reconnect. The count alone would not show a lost queue; the gap
    // check below does that.
    ASSERT_TRUE(WaitUntil([&] { return sub->seqs("hue3/s1/frame").size() > 120; }, 15))
        << bridge.log().toStdString();
    ASSERT_EQ(bridge.terminate(), 0);
    // Gives the last messages time to get from the broker to the subscriber after the bridge has
    // exited.
    Sleep(0.5);
    for (const char* name : {"s1", "s2", "s3"})
        EXPECT_TRUE(Gapless(sub->seqs(std::string("hue3/") + name + "/frame"), true)) << name;
    EXPECT_TRUE(bridge.log().contains("connection lost")) << bridge.log().toStdString();
    EXPECT_TRUE(bridge.log().contains("queued frames sent")) << bridge.log().toStdString();
}

TEST_F(BridgeMqttTest, aFullQueueDropsTheOldestAndTellsHowManyAfterwards) {
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0"}));
    auto sub = std::make_unique<Subscriber>(broker.port, "hue3/#", "keeper2", true);
    ASSERT_TRUE(sub->waitSubscribed());
    BridgeProcess bridge;
    // The small queue makes the outage overflow it: at 19 frames a second, 10 places are full
    // after roughly half a second.
    ASSERT_TRUE(
        bridge.start(MqttSection(broker.port, "t4", "queue = 10\n") + SensorSection("q", sim.ports[0])));
    Sleep(1.0);
    broker.stop();
    Sleep(2.5); // some 45 frames for a queue of 10
    ASSERT_TRUE(broker.restart());
    // The report is sent only once the broker is back, so its arrival shows that the bridge has
    // reconnected.
    ASSERT_TRUE(sub->waitFor([](const Message& m) { return m.topic == "hue3/q/dropped"; }, 15));
    Sleep(0.5);
    ASSERT_EQ(bridge.terminate(), 0);
    Sleep(0.5);
    // The loop below needs every seq once and in rising order; a frame delivered twice would fail
    // its strict comparison.
    const auto seqs = FirstArrivals(sub->seqs("hue3/q/frame"));
    // Only the first report is used, so the sums below hold for a single outage with a single
    // report.
    const QJsonObject report = sub->messages("hue3/q/dropped").front().json();
    const qint64 dropped = report["dropped"].toInteger();
    EXPECT_GE(dropped, 20);
    // What arrived is in order, and what arrived plus what was dropped is every frame read: the
    // gap is exactly the dropped ones, the oldest of the outage, and the ten newest came after it.
    ASSERT_FALSE(seqs.empty());
    std::size_t gaps = 0;
    for (std::size_t i = 1; i < seqs.size(); ++i) {
        ASSERT_GT(seqs[i], seqs[i - 1]);
        if (seqs[i] != seqs[i - 1] + 1) {
            ++gaps;
            // If 20 is followed by 58, the frames 21 to 57 are missing: 58 - 20 - 1 = 37, which
            // must be the reported number.
            EXPECT_EQ(seqs[i] - seqs[i - 1] - 1, dropped);
        }
    }
    EXPECT_EQ(gaps, 1u);
    // Holds only if seq starts at 1 and the subscriber saw the very first frame, which is why it
    // subscribed before the bridge started. For example, 43 arrived plus 37 dropped must give a
    // last seq of 80.
    EXPECT_EQ(static_cast<qint64>(seqs.size()) + dropped, seqs.back());
}

TEST_F(BridgeMqttTest, aKilledBridgeLeavesItsLastWill) {
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0"}));
    Subscriber sub(broker.port, "hue3/bridge/#");
    ASSERT_TRUE(sub.waitSubscribed());
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start(MqttSection(broker.port, "t5") + SensorSection("a", sim.ports[0])));
    // The will is handed to the broker when the client connects, so the kill has to wait until the
    // bridge is known to be online.
    ASSERT_TRUE(sub.waitFor([](const Message& m) { return m.payload == "online"; }, 10));
    bridge.kill();
    ASSERT_TRUE(sub.waitFor(
        [](const Message& m) { return m.topic == "hue3/bridge/t5/state" && m.payload == "offline"; }, 5));
    // The first subscriber saw the will as it was published; this one connects afterwards and can
    // only get it if the broker stored it as a retained message.
    Subscriber later(broker.port, "hue3/bridge/#");
    ASSERT_TRUE(later.waitFor([](const Message& m) { return m.retained && m.payload == "offline"; }, 5));
}

// A hang-up (the terminal closed, a reload asked for) ends the bridge as SIGTERM does: its sensors
// say closed, and the will is not needed.
TEST_F(BridgeMqttTest, aHangUpEndsTheBridgeCleanlyWithItsSensorsClosed) {
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0"}));
    Subscriber sub(broker.port, "hue3/#");
    ASSERT_TRUE(sub.waitSubscribed());
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start(MqttSection(broker.port, "t6") + SensorSection("a", sim.ports[0])));
    // Waits until the sensor is delivering, so that closed is a real change of state and not the
    // result of a bridge that never reached it.
    ASSERT_TRUE(sub.waitFor([](const Message& m) { return m.topic == "hue3/a/frame"; }, 10));
    // By default SIGHUP kills a process outright; exit code 0 and the log line show that the
    // bridge went through its own shutdown instead.
    ASSERT_EQ(bridge.endWith(SIGHUP), 0) << bridge.log().toStdString();
    EXPECT_TRUE(bridge.log().contains("stopped")) << bridge.log().toStdString();
    Subscriber after(broker.port, "hue3/a/state");
    ASSERT_TRUE(after.waitFor([](const Message& m) { return m.retained; }, 5));
    EXPECT_EQ(after.messages().front().json()["state"].toString(), "closed");
}

TEST_F(BridgeMqttTest, aSerialSensorOnAPacedLineDeliversGaplessFrames) {
    // Declared before the simulator and therefore destroyed after it, so the directory holding the
    // device path outlives the process using it.
    QTemporaryDir dir;
    SimChildProcess sim;
    // 19200 baud, 10 bits a byte, as a real line: each exchange takes its time on the wire.
    ASSERT_TRUE(sim.start({"--pty", dir.filePath("hue3-tty"), "--baud", "19200"}));
    // Must be fatal, because devices[0] is used below.
    ASSERT_EQ(sim.devices.size(), 1u);
    Subscriber sub(broker.port, "hue3/#");
    ASSERT_TRUE(sub.waitSubscribed());
    BridgeProcess bridge;
    // The section is written out by hand because this sensor is given by a serial device, not by a
    // port as in the other tests.
    ASSERT_TRUE(bridge.start(MqttSection(broker.port, "t8") +
                             "[sensor tty]\nserial = " + QByteArray::fromStdString(sim.devices[0]) + "\n"));
    // Waits for a number of frames, not a fixed time, since the line sets the pace: 19200 baud at
    // 10 bits a byte is 1920 bytes a second, about 0.5 ms for each.
    ASSERT_TRUE(WaitUntil([&] { return sub.seqs("hue3/tty/frame").size() >= 30; }, 15))
        << bridge.log().toStdString();
    const auto state = sub.messages("hue3/tty/state");
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(state.back().json()["state"].toString(), "online");
    EXPECT_FALSE(state.back().json()["version"].toString().isEmpty());
    ASSERT_EQ(bridge.terminate(), 0) << bridge.log().toStdString();
    Sleep(0.3);
    EXPECT_TRUE(Gapless(sub.seqs("hue3/tty/frame")));
    EXPECT_TRUE(bridge.log().contains(QString::fromStdString("sensor tty (" + sim.devices[0] + "): online")))
        << bridge.log().toStdString();
}

// Does not use the fixture, whose broker starts without extra settings; here the password file
// must exist before the broker is started with it.
TEST(BridgeAuthTest, aWrongPasswordIsReportedOnceAndRetriedTheRightOneConnects) {
    MosquittoBroker broker;
    QTemporaryDir dir;
    const QString passwd = dir.filePath("passwd");
    ASSERT_EQ(QProcess::execute("mosquitto_passwd", {"-b", "-c", passwd, "hue3", "right"}), 0);
    // Read permission for others lets the broker open the file even when it runs under a different
    // account.
    QFile::setPermissions(passwd, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    ASSERT_TRUE(broker.start("allow_anonymous false\npassword_file " + passwd.toUtf8() + "\n"));
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0"}));

    BridgeProcess wrong;
    // The configuration names the file just pw, so it is placed in the bridge's own directory, and
    // before the start.
    WriteFile(wrong.dir() + "/pw", "wrong\n");
    QFile::setPermissions(wrong.dir() + "/pw", QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(wrong.start(MqttSection(broker.port, "t6", "username = hue3\npassword_file = pw\n") +
                            SensorSection("a", sim.ports[0])));
    Sleep(3.0); // several tries
    ASSERT_TRUE(wrong.running()) << wrong.log().toStdString();
    // One copy of the log, so that all the checks below look at the same text while the bridge
    // keeps running.
    const QString log = wrong.log();
    EXPECT_EQ(log.count("broker refused the connection"), 1) << log.toStdString();
    // MQTT has separate refusal codes for bad credentials and for a client that is not authorised,
    // and either may come back here.
    EXPECT_TRUE(log.contains("not authorised") || log.contains("bad user name or password"))
        << log.toStdString();
    // The password is the word itself, so this shows that it is not logged; it also means no log
    // message of the bridge may contain that word.
    EXPECT_FALSE(log.contains("wrong"));
    // The sensor is polled all the same; its frames wait for the broker.
    EXPECT_TRUE(log.contains("sensor a (127.0.0.1:" + QString::number(sim.ports[0]) + "): online"));
    // A bridge that never got a connection must still exit with 0. It ends before the next one
    // starts, so the two do not poll the same sensor together.
    EXPECT_EQ(wrong.terminate(), 0);

    // Anonymous subscribers are refused now; the test reads with the right password.
    BridgeProcess right;
    WriteFile(right.dir() + "/pw", "right\n");
    QFile::setPermissions(right.dir() + "/pw", QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(right.start(MqttSection(broker.port, "t7", "username = hue3\npassword_file = pw\n") +
                            SensorSection("a", sim.ports[0])));
    // With no subscriber in this test, the bridge's own log is the evidence that the broker
    // accepted it.
    ASSERT_TRUE(WaitUntil([&] { return right.log().contains("connected as t7"); }, 10))
        << right.log().toStdString();
    EXPECT_EQ(right.terminate(), 0);
}

} // namespace
