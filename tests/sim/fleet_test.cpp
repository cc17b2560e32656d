// SPDX-License-Identifier: Apache-2.0
// Many simulated sensors in one process: each its own state, address, file and fault plan.
#include "sim/eepromfile.h"
#include "sim/simfleet.h"
#include "simtestsupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <filesystem>
#include <memory>

namespace {

// Starts whole fleets of simulated sensors inside the test process and checks that they stay apart
// in RAM, port, scene, faults, EEPROM file and line pacing. One set of options describes the
// fleet, and its sensors are counted from 1. Tests reach a sensor over its port or line, or
// directly through the fleet. Where a write or store must be finished first, a request sent after
// it gives the sign by its answer.
SimFleetOptions TcpSensors(int count) {
    SimFleetOptions o;
    o.count = count;
    o.server.tcp = true;
    o.server.tcpPort = 0;
    return o;
}

ImageWords ReadRam(uint16_t port) {
    RawTcpClient client(port);
    client.send(MakeFrame(ORDER_READ_RAM));
    const QByteArray bytes = client.receive(404, 2000);
    const std::vector<uint8_t> answer(bytes.begin(), bytes.end());
    // Zeroed first, because a short or missing answer fills only the words that arrived whole:
    // with 403 bytes, words 0-200 are read and word 201 stays 0.
    ImageWords ram{};
    for (std::size_t i = 0; i < ram.size() && 2 * i + 1 < answer.size(); ++i)
        ram[i] = AnswerWord(answer, i);
    return ram;
}

TEST(SimFleetTest, numbersFilesAndLinksOnlyWhenThereAreSeveral) {
    struct Case {
        const char* path;
        int k, count;
        const char* expected;
    };
    // The number goes before the last extension of the file name: sim.tar.txt becomes
    // sim.tar-12.txt. A dot in a directory, as in v1.2, is no extension, and a count of 1 adds no
    // number.
    for (const Case& c :
         {Case{"sim.eeprom", 1, 1, "sim.eeprom"}, Case{"sim.eeprom", 2, 3, "sim-2.eeprom"},
          Case{"/tmp/hue3-tty", 8, 8, "/tmp/hue3-tty-8"}, Case{"/tmp/v1.2/tty", 1, 2, "/tmp/v1.2/tty-1"},
          Case{"e/sim.tar.txt", 12, 64, "e/sim.tar-12.txt"}, Case{"", 2, 3, ""}})
        EXPECT_EQ(NumberedPath(c.path, c.k, c.count), c.expected) << c.path << " " << c.k;
}

TEST(SimFleetTest, eachSensorHasItsOwnRamAndPort) {
    SimFleet fleet;
    std::string error;
    ASSERT_TRUE(fleet.start(TcpSensors(3), error)) << error;
    ASSERT_EQ(fleet.size(), 3);
    EXPECT_NE(fleet.server(1).tcpPort(), fleet.server(2).tcpPort());
    EXPECT_NE(fleet.server(2).tcpPort(), fleet.server(3).tcpPort());

    const ImageWords factory = ReadRam(fleet.server(1).tcpPort());
    RawTcpClient second(fleet.server(2).tcpPort());
    second.send(MakeFrame(ORDER_PARA, {777, 0, 64}));
    second.send(MakeFrame(ORDER_READ_RAM)); // answered once the write is in
    ASSERT_EQ(second.receive(404, 2000).size(), 404);
    EXPECT_EQ(ReadRam(fleet.server(2).tcpPort())[0], 777);
    EXPECT_EQ(ReadRam(fleet.server(1).tcpPort()), factory);
    EXPECT_EQ(ReadRam(fleet.server(3).tcpPort()), factory);
    EXPECT_EQ(fleet.sensor(2).ram()[0], 777) << "sensor 2 is the one on the second port";
}

// The default image has the default scene's targets taught in rows 0-3, so the colour number of a
// data frame says which target a sensor sees.
TEST(SimFleetTest, neighboursSeeDifferentTargetsAtTheSameInstant) {
    SimFleetOptions options = TcpSensors(5);
    // The long dwell keeps the scene from moving on between the five requests, so the differences
    // come from the sensor number alone: sensors 1 to 5 see 0, 1, 2, 3, 0.
    options.scene.dwellSeconds = 100;
    options.scene.noise = 0;
    SimFleet fleet;
    std::string error;
    ASSERT_TRUE(fleet.start(options, error)) << error;
    for (int k = 1; k <= 5; ++k) {
        const auto answer = fleet.sensor(k).handle(MakeFrame(ORDER_DATA));
        EXPECT_EQ(AnswerWord(answer, 6), (k - 1) % 4) << "sensor " << k;
    }
}

TEST(SimFleetTest, faultsHitOnlyTheChosenSensor) {
    SimFleetOptions options = TcpSensors(3);
    options.faults.noAnswer = true;
    // A faultSensor of 0 puts the plan on all sensors, any other number on that one.
    for (int chosen : {0, 2}) {
        options.faultSensor = chosen;
        SimFleet fleet;
        std::string error;
        ASSERT_TRUE(fleet.start(options, error)) << error;
        for (int k = 1; k <= 3; ++k) {
            RawTcpClient client(fleet.server(k).tcpPort());
            client.send(MakeFrame(ORDER_VERSION));
            const bool faulty = chosen == 0 || chosen == k;
            // Silence can only be shown by waiting, so a faulty sensor gets a short 200 ms, while
            // a healthy one gets up to 2 s to answer.
            EXPECT_EQ(client.receive(48, faulty ? 200 : 2000).size(), faulty ? 0 : 48)
                << "fault sensor " << chosen << ", sensor " << k;
        }
    }
}

TEST(SimFleetTest, eachSensorKeepsItsEepromInItsOwnFile) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("sim.eeprom").toStdString();
    SimFleetOptions options = TcpSensors(3);
    options.eepromFile = file;
    {
        // The first fleet ends with this block, so the file and the second fleet show what was
        // kept on disk and not in memory.
        SimFleet fleet;
        std::string error;
        ASSERT_TRUE(fleet.start(options, error)) << error;
        RawTcpClient client(fleet.server(2).tcpPort());
        client.send(MakeFrame(ORDER_PARA, {640, 0, 64}));
        client.send(MakeFrame(ORDER_STORE));
        client.send(MakeFrame(ORDER_VERSION)); // answered after the store is done
        ASSERT_EQ(client.receive(48, 2000).size(), 48);
    }
    for (const char* name : {"sim.eeprom", "sim-1.eeprom", "sim-3.eeprom"})
        EXPECT_FALSE(std::filesystem::exists(dir.filePath(name).toStdString())) << name;
    ImageWords image{};
    FactorWords factors{};
    std::string error;
    ASSERT_TRUE(LoadEepromFile(dir.filePath("sim-2.eeprom").toStdString(), image, factors, error)) << error;
    EXPECT_EQ(image[0], 640);

    SimFleet again;
    ASSERT_TRUE(again.start(options, error)) << error;
    EXPECT_EQ(again.sensor(2).eeprom()[0], 640) << "read back at the next start";
    EXPECT_EQ(again.sensor(1).eeprom(), SimulatedSensor::DefaultImage());
}

TEST(SimFleetTest, takesConsecutivePortsAndStartsNoneWhenOneIsTaken) {
    const uint16_t base = FreePortRange(3);
    ASSERT_NE(base, 0);
    SimFleetOptions options = TcpSensors(3);
    options.server.tcpPort = base;
    SimFleet fleet;
    std::string error;
    {
        // Holds the second sensor's port only for this block; the same fleet and options must then
        // start, which shows that a failed start leaves the fleet usable.
        QTcpServer squatter;
        ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, static_cast<quint16>(base + 1)));
        EXPECT_FALSE(fleet.start(options, error));
        EXPECT_NE(error.find("sensor 2"), std::string::npos) << error;
        EXPECT_NE(error.find("127.0.0.1:" + std::to_string(base + 1)), std::string::npos) << error;
        EXPECT_EQ(fleet.size(), 0);
        EXPECT_TRUE(CanListen(base)) << "sensor 1 let go of its port";
    }
    ASSERT_TRUE(fleet.start(options, error)) << error;
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(fleet.server(k).tcpPort(), base + k - 1);
}

// Each line is paced on its own: three answers at once take the time of one, not of three.
TEST(SimFleetTest, pseudoTerminalsArePacedSideBySideAndTheirLinksGoAtStop) {
    QTemporaryDir dir;
    SimFleetOptions options;
    options.count = 3;
    options.server.ptyPath = dir.filePath("tty").toStdString();
    options.server.baud = 19200;
    SimFleet fleet;
    std::string error;
    ASSERT_TRUE(fleet.start(options, error)) << error;
    std::vector<int> lines;
    for (int k = 1; k <= 3; ++k) {
        lines.push_back(OpenLine(dir.filePath("tty-" + QString::number(k)).toStdString()));
        ASSERT_GE(lines.back(), 0) << "tty-" << k;
    }

    const auto frame = MakeFrame(ORDER_READ_RAM);
    QElapsedTimer clock;
    clock.start();
    // All three requests go out before any answer is read, or the answers would come one after the
    // other and the upper limit below could not hold.
    for (int fd : lines)
        ASSERT_EQ(write(fd, frame.data(), frame.size()), 36);
    for (int fd : lines)
        EXPECT_EQ(ReadFor(fd, 404, 2000), 404);
    // A byte takes ten bits on the line with its start and stop bit, so one exchange needs 440 *
    // 10 / 19200 = 0.229 s. Answers sent in turn would need at least 3 * 404 * 10 / 19200 = 0.63
    // s, beyond the limit of 0.458 s.
    const double wire = (36 + 404) * 10 / 19200.0;
    EXPECT_GE(clock.nsecsElapsed() / 1e9, wire);
    EXPECT_LT(clock.nsecsElapsed() / 1e9, 2 * wire);
    for (int fd : lines)
        close(fd);

    fleet.stop();
    for (int k = 1; k <= 3; ++k) {
        // lstat looks at the link itself; stat would also fail for a link left behind whose
        // terminal is gone.
        struct stat st {};
        EXPECT_NE(lstat(dir.filePath("tty-" + QString::number(k)).toLocal8Bit().constData(), &st), 0)
            << "link tty-" << k << " removed";
    }
}

} // namespace
