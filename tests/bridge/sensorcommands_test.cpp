// SPDX-License-Identifier: Apache-2.0
// The command engine on a real link to the simulated sensor: what a write leaves in the sensor's RAM
// and EEPROM, what a refusal leaves (nothing sent), the queue and its limit, a sensor that is not
// online, and the one report of each write.
#include "bridge/sensorcommands.h"
#include "bridge/sensorlink.h"
#include "link/sensorwords.h"
#include "sim/simserver.h"
#include "sim/simulatedsensor.h"

#include "bridgetestsupport.h"

#include <gtest/gtest.h>

#include <memory>

using hue3::bridgetest::FreePort;
using hue3::bridgetest::WaitUntil;

namespace {

// Runs commands against a simulated sensor over loopback TCP and compares both ends: the words in
// its RAM and EEPROM and the frames it received, with the outcome passed to the callback and the
// report signalled for it. The fixture serves the sensor, puts a link on its port and the command
// engine on that link, and lets a test begin only when the link is online. Writes are given either
// as an edit of the current set or as a whole target. The offline case builds its own link to a
// port where nothing is served.
SensorConfig TcpSensor(int port) {
    SensorConfig c;
    c.name = "s1";
    std::string reason;
    EXPECT_TRUE(ParseSensorAddress("tcp", "127.0.0.1:" + std::to_string(port), c.address, reason)) << reason;
    return c;
}

// The frames of the orders that change the sensor (the set, a teach row, the store).
int Writes(const SimulatedSensor& sensor) {
    int n = 0;
    for (const ReceivedFrame& f : sensor.received())
        if (f.order == 1 || f.order == 2 || f.order == 6) ++n;
    return n;
}

class SensorCommandsTest : public ::testing::Test {
protected:
    // The port is known only once the server has started, so the link is built after that, and the
    // reports are connected before the link runs. Clearing the received frames last leaves out
    // what the link exchanged while coming online, so a test counts only frames from here on.
    void SetUp() override {
        SimServerOptions o;
        o.tcp = true;
        o.tcpPort = 0;
        std::string error;
        ASSERT_TRUE(server.start(o, error)) << error;
        link = std::make_unique<SensorLink>(TcpSensor(server.tcpPort()));
        commands = std::make_unique<SensorCommands>(*link);
        QObject::connect(commands.get(), &SensorCommands::reported,
                         [this](const ChangeReport& r) { reports.push_back(r); });
        link->start();
        ASSERT_TRUE(WaitUntil([&] { return link->online(); }, 10)) << link->state();
        sensor.clearReceived();
    }
    // The engine refers to the link, so it goes first. The link is null when SetUp failed before
    // creating it, since gtest runs TearDown even then.
    void TearDown() override {
        commands.reset();
        if (link) link->stop();
    }

    // Runs a write to completion.
    CommandOutcome write(const CommandRequest& request, const SetEdit& edit) {
        CommandOutcome out;
        bool done = false;
        commands->write(request, edit, [&](const CommandOutcome& o) {
            out = o;
            done = true;
        });
        EXPECT_TRUE(WaitUntil([&] { return done; }, 15));
        return out;
    }

    // The server refers to the sensor, so the sensor is declared first and destroyed after it.
    SimulatedSensor sensor;
    SimServer server{sensor};
    std::unique_ptr<SensorLink> link;
    std::unique_ptr<SensorCommands> commands;
    std::vector<ChangeReport> reports;
};

// An edit that changes the power word alone and accepts. The value is captured by copy because a
// queued edit runs after this function has returned.
SetEdit Power(uint16_t value) {
    return [value](const ImageWords&, ImageWords& target, std::string&) {
        target[kPowerWord] = value;
        return true;
    };
}

TEST_F(SensorCommandsTest, writeReachesRamOrEepromAndIsReportedWithItsChanges) {
    struct Case {
        bool store;
        uint16_t power;
    };
    // Both cases use the same sensor, so the second starts from the RAM the first left: power goes
    // to 611 with the EEPROM untouched, then from 611 to 733 in both. Each power must differ from
    // the one held, or there would be no change to find.
    for (const Case c : {Case{false, 611}, Case{true, 733}}) {
        const ImageWords eepromBefore = sensor.eeprom();
        const uint16_t old = sensor.ram()[kPowerWord];
        reports.clear();
        const CommandOutcome out = write({"mqtt test", "set params", c.store}, Power(c.power));
        ASSERT_TRUE(out.ok) << out.error;
        EXPECT_EQ(sensor.ram()[kPowerWord], c.power);
        EXPECT_EQ(sensor.eeprom()[kPowerWord], c.store ? c.power : eepromBefore[kPowerWord]) << c.store;
        EXPECT_EQ(link->image()[kPowerWord], c.power) << "the link publishes the set read back";
        ASSERT_EQ(out.changes.size(), 1u);
        EXPECT_EQ(out.changes[0].name, "power");
        EXPECT_EQ(out.changes[0].a, old);
        EXPECT_EQ(out.changes[0].b, c.power);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].result, ChangeReport::Result::Ok);
        EXPECT_EQ(reports[0].by, "mqtt test");
        EXPECT_EQ(reports[0].sensor, "s1");
        EXPECT_TRUE(reports[0].deliberate);
        EXPECT_EQ(reports[0].changes.size(), 1u);
    }
}

TEST_F(SensorCommandsTest, refusedEditSendsNothingAndIsReported) {
    const CommandOutcome out =
        write({"mqtt test", "set params"}, [](const ImageWords&, ImageWords&, std::string& e) {
            e = "unknown name 'powr'";
            return false;
        });
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, "unknown name 'powr'");
    EXPECT_EQ(out.failure, CommandFailure::Refused);
    // Only writing orders are counted, so reading the set before the edit is allowed.
    EXPECT_EQ(Writes(sensor), 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].result, ChangeReport::Result::Refused);
    EXPECT_FALSE(reports[0].deliberate);
}

TEST_F(SensorCommandsTest, eightWaitBeyondThatBusy) {
    // One write runs, kWaiting wait and one is too many. With kWaiting at 8 that is ten writes of
    // powers 300 to 309: the tenth is refused, and the last to run leaves 308.
    std::vector<CommandOutcome> outs(SensorCommands::kWaiting + 2);
    int done = 0;
    for (std::size_t i = 0; i < outs.size(); ++i)
        commands->write({"mqtt test", "set params"}, Power(static_cast<uint16_t>(300 + i)),
                        [&, i](const CommandOutcome& o) {
                            outs[i] = o;
                            ++done;
                        });
    // The last one is refused at once, before any other ended.
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(outs.back().ok);
    // rfind with position 0 matches only at the start, so this tests for a prefix.
    EXPECT_EQ(outs.back().error.rfind("busy", 0), 0u) << outs.back().error;
    EXPECT_EQ(outs.back().failure, CommandFailure::Busy);
    ASSERT_TRUE(WaitUntil([&] { return done == static_cast<int>(outs.size()); }, 60));
    for (std::size_t i = 0; i + 1 < outs.size(); ++i)
        EXPECT_TRUE(outs[i].ok) << i << ": " << outs[i].error;
    EXPECT_EQ(sensor.ram()[kPowerWord], 300 + SensorCommands::kWaiting) << "run in the order they came";
    EXPECT_EQ(reports.size(), outs.size()) << "each write reported once, the busy one too";
}

TEST_F(SensorCommandsTest, readReturnsTheSetAsItStandsAndIsNotReported) {
    CommandOutcome out;
    bool done = false;
    commands->read([&](const CommandOutcome& o) {
        out = o;
        done = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return done; }, 10));
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.after, sensor.ram());
    EXPECT_EQ(Writes(sensor), 0);
    EXPECT_TRUE(reports.empty()) << "a read changes nothing";
}

// What goes over the line for a write: an edit reads the set first, a whole target (a recipe) does not;
// nothing else, no data frame, until the read-back is done.
TEST_F(SensorCommandsTest, aWriteSendsItsFramesAndReadBackAndNoDataFrameBetween) {
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "target" : "edit");
        sensor.clearReceived();
        const uint16_t old = sensor.ram()[kPowerWord];
        // The two powers differ so that the second pass, which starts from the 512 left by the
        // first, still has one change.
        const uint16_t power = whole ? 521 : 512;
        CommandOutcome out;
        if (whole) {
            ImageWords target = sensor.ram();
            target[kPowerWord] = power;
            bool done = false;
            commands->write({"mqtt test", "recipe 1"}, target, [&](const CommandOutcome& o) {
                out = o;
                done = true;
            });
            ASSERT_TRUE(WaitUntil([&] { return done; }, 15));
        } else {
            out = write({"mqtt test", "set params"}, Power(power));
        }
        ASSERT_TRUE(out.ok) << out.error;
        EXPECT_EQ(sensor.ram()[kPowerWord], power);
        ASSERT_EQ(out.changes.size(), 1u) << "against the set the link held";
        EXPECT_EQ(out.changes[0].a, old);

        // Each reading of the set takes two frames. An edit therefore gives two reads, the set,
        // kTeachRows rows and two reads, 5 + kTeachRows frames; a whole target lacks the first
        // two, 3 + kTeachRows.
        std::vector<uint16_t> expected;
        if (!whole) expected = {ORDER_READ_RAM, ORDER_READ_RAM};
        expected.push_back(ORDER_PARA);
        expected.insert(expected.end(), kTeachRows, ORDER_ROW);
        expected.insert(expected.end(), {ORDER_READ_RAM, ORDER_READ_RAM});
        // From the command's first frame (data frames polled before it are left out) on.
        std::vector<uint16_t> orders;
        // Data frames are dropped until the first other order arrives and again once the expected
        // length is reached. One in between is kept, shifts the orders after it and fails the
        // comparison.
        for (const ReceivedFrame& f : sensor.received())
            if (f.order != ORDER_DATA || (!orders.empty() && orders.size() < expected.size()))
                orders.push_back(f.order);
        ASSERT_GE(orders.size(), expected.size());
        orders.resize(expected.size());
        EXPECT_EQ(orders, expected) << "a data frame polled while the command runs, or frames not its own";
    }
}

TEST(SensorCommandsOffline, commandToASensorNotOnlineFailsAtOnceWithItsState) {
    SensorLink link(TcpSensor(FreePort()));
    SensorCommands commands(link);
    std::vector<ChangeReport> reports;
    QObject::connect(&commands, &SensorCommands::reported,
                     [&](const ChangeReport& r) { reports.push_back(r); });
    link.start();
    // Waits until the first connection attempt has an outcome, since the error is compared with
    // the state the link then shows.
    ASSERT_TRUE(WaitUntil([&] { return link.state() != "connecting"; }, 10));
    CommandOutcome out;
    bool done = false;
    commands.write({"mqtt test", "recipe 2"}, Power(1), [&](const CommandOutcome& o) {
        out = o;
        done = true;
    });
    // No wait stands between the write and this check, so the callback must have run inside
    // write().
    EXPECT_TRUE(done) << "at once";
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.error.find(link.state()), std::string::npos) << out.error;
    EXPECT_EQ(out.failure, CommandFailure::NotOnline);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].result, ChangeReport::Result::Refused);
    link.stop();
}

} // namespace
