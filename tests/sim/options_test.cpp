// SPDX-License-Identifier: Apache-2.0
// The command line of hue3-sensor-sim, and the executable itself.
#include "sim/simoptions.h"
#include "simtestsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <memory>

namespace {

// Exercises the simulator's command line at two levels. The SimOptionsTest cases call
// ParseSimCommandLine in this process and compare the structure it fills, or the error text it
// leaves on refusal. The SimExecutableTest cases start the real program with QProcess and, where
// it is meant to run, read its first output line before anything else, because that line carries
// the addresses to connect to. They then send request frames, read answers or trace lines, stop
// the program with a signal and check how it ended. Exit results are read after waitForFinished,
// since they are not settled earlier.
TEST(SimOptionsTest, parsesTransportsModelAndFaults) {
    SimCommandLine cl;
    std::string error;
    ASSERT_TRUE(ParseSimCommandLine({"--tcp",
                                     "0.0.0.0:5000",
                                     "--pty",
                                     "/tmp/x",
                                     "--baud",
                                     "19200",
                                     "--eeprom",
                                     "e.txt",
                                     "--version-text",
                                     "V",
                                     "--scene",
                                     "0.1,0.2,0.3;1,1,1",
                                     "--dwell",
                                     "0",
                                     "--noise",
                                     "2.5",
                                     "--no-answer",
                                     "--short",
                                     "3",
                                     "--extra",
                                     "4",
                                     "--split",
                                     "3:20",
                                     "--delay",
                                     "100",
                                     "--close-after",
                                     "5",
                                     "--hang-up",
                                     "--close-at",
                                     "2:10",
                                     "--trickle",
                                     "40",
                                     "--junk-before",
                                     "7",
                                     "--late-tail",
                                     "2:30",
                                     "--flood",
                                     "--unasked",
                                     "9",
                                     "--fault-order",
                                     "5",
                                     "--trace"},
                                    cl, error))
        << error;
    EXPECT_TRUE(cl.server.tcp);
    EXPECT_EQ(cl.server.tcpHost, "0.0.0.0");
    EXPECT_EQ(cl.server.tcpPort, 5000);
    EXPECT_EQ(cl.server.ptyPath, "/tmp/x");
    EXPECT_EQ(cl.server.baud, 19200);
    EXPECT_EQ(cl.eepromFile, "e.txt");
    EXPECT_EQ(cl.versionText, "V");
    // The target list can be absent, so this must stop the test before the dereferences below.
    ASSERT_TRUE(cl.sceneTargets);
    EXPECT_EQ(cl.sceneTargets->size(), 2u);
    // Targets are separated by semicolons and their components by commas, so blue of the first
    // target is the third number, 0.3.
    EXPECT_DOUBLE_EQ((*cl.sceneTargets)[0].blue, 0.3);
    // A dwell of 0 has to arrive as a value that was given, not be taken for a missing option.
    EXPECT_EQ(*cl.dwellSeconds, 0.0);
    EXPECT_EQ(*cl.noise, 2.5);
    const FaultPlan& f = cl.faults;
    EXPECT_TRUE(f.noAnswer);
    EXPECT_EQ(f.shortBy, 3);
    EXPECT_EQ(f.extraBytes, 4);
    // One argument fills two fields: "3:20" gives 3 segments with a pause of 20 ms between them.
    // The --close-at and --late-tail values below are split at the colon in the same way.
    EXPECT_EQ(f.segments, 3);
    EXPECT_EQ(f.segmentPauseMs, 20);
    EXPECT_EQ(f.delayMs, 100);
    EXPECT_EQ(f.closeAfter, 5);
    EXPECT_TRUE(f.hangUp);
    EXPECT_EQ(f.closeAtOrder, 2);
    EXPECT_EQ(f.closeAtCount, 10);
    EXPECT_EQ(f.trickleMs, 40);
    EXPECT_EQ(f.junkBefore, 7);
    EXPECT_EQ(f.lateTailBytes, 2);
    EXPECT_EQ(f.lateTailMs, 30);
    EXPECT_TRUE(f.flood);
    EXPECT_EQ(f.unaskedBytes, 9);
    // The command line gives just the byte count, "--unasked 9", so the 10 ms here is what the
    // delay is when nobody sets it.
    EXPECT_EQ(f.unaskedDelayMs, 10);
    EXPECT_EQ(f.onlyOrder, 5);
    EXPECT_TRUE(cl.trace);
}

TEST(SimOptionsTest, defaultsToLoopbackPort10001) {
    SimCommandLine cl;
    std::string error;
    ASSERT_TRUE(ParseSimCommandLine({}, cl, error));
    EXPECT_TRUE(cl.server.tcp);
    EXPECT_EQ(cl.server.tcpHost, "127.0.0.1");
    EXPECT_EQ(cl.server.tcpPort, 10001);
    EXPECT_EQ(cl.count, 1);
    EXPECT_EQ(cl.faultSensor, 0);
    // The same structure is parsed into again, so port 4000 has to replace the 10001 left by the
    // first call. A bare number without a colon is taken as the port, and the host stays on
    // loopback.
    ASSERT_TRUE(ParseSimCommandLine({"--tcp", "4000"}, cl, error));
    EXPECT_EQ(cl.server.tcpHost, "127.0.0.1");
    EXPECT_EQ(cl.server.tcpPort, 4000);
}

TEST(SimOptionsTest, rejectsBadCommandLines) {
    // Each row breaks one rule: a port above 65535, a zero or negative number where that is not
    // allowed, a zero in the second half of a pair, a target with two components instead of three,
    // a component of 1.5, an option without its value, an unknown option, and a word that is no
    // option at all.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{{"--tcp", "host:99999"},
                                                                               {"--baud", "0"},
                                                                               {"--short", "-1"},
                                                                               {"--split", "0"},
                                                                               {"--close-at", "0"},
                                                                               {"--close-at", "2:0"},
                                                                               {"--scene", "1,2"},
                                                                               {"--scene", "0.5,0.5,1.5"},
                                                                               {"--delay"},
                                                                               {"--frobnicate", "1"},
                                                                               {"stray"}}) {
        SimCommandLine cl;
        std::string error;
        EXPECT_FALSE(ParseSimCommandLine(args, cl, error)) << args[0];
        // Refusal alone is not enough: the caller needs a text to show the user.
        EXPECT_FALSE(error.empty());
    }
}

TEST(SimOptionsTest, countAndFaultSensorStayWithinTheirLimits) {
    // The two numbers default to 0 so that rows expecting a refusal can leave them out; they are
    // compared just for accepted command lines.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int count = 0;
        int faultSensor = 0;
    };
    // Sensors take consecutive ports, so the last one is the first port plus the count minus 1:
    // 65500 with 36 sensors ends at 65535 and fits, while 37 would need 65536. Port 0 names no
    // range and goes with the full 256. The fault sensor is checked against the final count,
    // whichever option comes first, and without --count that is 1, so sensor 2 is refused.
    for (const Case& c : std::vector<Case>{
             {{"--count", "64"}, true, 64, 0},
             {{"--count", "256", "--tcp", "0"}, true, 256, 0},
             {{"--fault-sensor", "3", "--count", "3"}, true, 3, 3}, // in either order
             {{"--tcp", "65500", "--count", "36"}, true, 36, 0},    // up to port 65535
             {{"--count", "0"}, false},
             {{"--count", "257"}, false},
             {{"--count", "-2"}, false},
             {{"--count", "8x"}, false},
             {{"--count"}, false},
             {{"--tcp", "65500", "--count", "37"}, false},
             {{"--count", "3", "--fault-sensor", "4"}, false},
             {{"--fault-sensor", "2"}, false}, // there is one sensor
             {{"--fault-sensor", "0"}, false},
         }) {
        SimCommandLine cl;
        std::string error;
        std::string args;
        for (const auto& a : c.args)
            args += a + " ";
        const bool ok = ParseSimCommandLine(c.args, cl, error);
        EXPECT_EQ(ok, c.ok) << args << ": " << error;
        if (!ok) {
            EXPECT_FALSE(error.empty()) << args;
        }
        // A row whose outcome differs from the expected one has already been reported above;
        // comparing its numbers too would only add noise.
        if (!ok || !c.ok) continue;
        EXPECT_EQ(cl.count, c.count) << args;
        EXPECT_EQ(cl.faultSensor, c.faultSensor) << args;
    }
}

// The first line the simulator prints, whole (it may reach the pipe in pieces), or what it said on
// stderr if it ended instead.
QString ReadAnnouncement(QProcess& sim) {
    // canReadLine needs a whole line in the buffer, so a partial one keeps the loop waiting. The 5
    // seconds apply to each wait, not to the total, and waitForReadyRead also returns false when
    // the process ends, which leads to the stderr branch below.
    while (!sim.canReadLine() && sim.waitForReadyRead(5000)) {
    }
    if (!sim.canReadLine())
        return "no announcement; stderr: " + QString::fromUtf8(sim.readAllStandardError());
    return QString::fromUtf8(sim.readLine()).trimmed();
}

TEST(SimExecutableTest, announcesItsAddressAnswersAndEndsCleanlyOnSigterm) {
    QProcess sim;
    // Port 0 lets the system pick a free port, so parallel runs do not collide; the port chosen is
    // known from the announcement.
    sim.start(HUE3_SIM_EXE, {"--tcp", "127.0.0.1:0", "--version-text", "Bench unit"});
    const QString line = ReadAnnouncement(sim);
    ASSERT_TRUE(line.startsWith("hue3-sensor-sim listening on tcp 127.0.0.1:")) << line.toStdString();
    const quint16 port = line.section(':', -1).toUShort();

    QTcpSocket client;
    client.connectToHost("127.0.0.1", port);
    ASSERT_TRUE(client.waitForConnected(2000));
    const auto frame = MakeFrame(7);
    client.write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
    QByteArray answer;
    // TCP may hand over the 48 bytes in several pieces, so they are gathered until complete or
    // until 2 seconds pass with nothing new.
    while (answer.size() < 48 && client.waitForReadyRead(2000))
        answer += client.readAll();
    // The version answer has a fixed length: the 10 characters of "Bench unit" are followed by 38
    // spaces.
    EXPECT_EQ(answer, QByteArray("Bench unit").leftJustified(48, ' '));

    ::kill(static_cast<pid_t>(sim.processId()), SIGTERM);
    ASSERT_TRUE(sim.waitForFinished(3000));
    // A process killed by an unhandled SIGTERM would be reported as CrashExit, so NormalExit with
    // code 0 shows that the simulator caught the signal and left by itself.
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
}

// The end-to-end tests count what a program sent from these lines, while both still run.
TEST(SimExecutableTest, traceShowsEveryRequestFrameInOrderWhileRunning) {
    QProcess sim;
    sim.start(HUE3_SIM_EXE, {"--tcp", "127.0.0.1:0", "--trace"});
    const QString line = ReadAnnouncement(sim);
    ASSERT_TRUE(line.startsWith("hue3-sensor-sim listening on tcp 127.0.0.1:")) << line.toStdString();

    QTcpSocket client;
    client.connectToHost("127.0.0.1", line.section(':', -1).toUShort());
    ASSERT_TRUE(client.waitForConnected(2000));
    // A burst without waiting for answers, as a parameter send is; frame 2 split over two writes.
    QByteArray burst;
    // Order 2 appears twice on purpose: repeated requests must give one trace line each and not be
    // merged.
    for (uint16_t order : {7, 1, 2, 2, 6, 5}) {
        const auto frame = MakeFrame(order);
        burst.append(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size()));
    }
    // Frames are 36 bytes, so 80 bytes hold the frames of orders 7 and 1 and the first 8 bytes of
    // the first order 2 frame.
    client.write(burst.left(80));
    // No event loop runs here, so waiting is what pushes the buffered bytes out; without it both
    // writes could leave together.
    ASSERT_TRUE(client.waitForBytesWritten(2000));
    // The pause gives the simulator time to read the first part on its own, so that it has to keep
    // the partial frame until the rest comes.
    QThread::msleep(20);
    client.write(burst.mid(80));
    ASSERT_TRUE(client.waitForBytesWritten(2000));

    QStringList lines;
    QElapsedTimer clock;
    clock.start();
    // Ends at six lines or after 5 seconds, so a missing trace line shows up as a failed
    // comparison and not as a hang.
    while (lines.size() < 6 && clock.elapsed() < 5000) {
        if (!sim.canReadLine()) sim.waitForReadyRead(200);
        while (sim.canReadLine())
            lines << QString::fromUtf8(sim.readLine()).trimmed();
    }
    EXPECT_EQ(lines, QStringList({"order 7", "order 1", "order 2", "order 2", "order 6", "order 5"}));

    ::kill(static_cast<pid_t>(sim.processId()), SIGTERM);
    ASSERT_TRUE(sim.waitForFinished(3000));
    EXPECT_EQ(sim.exitCode(), 0);
    // Read after the process has ended, when whatever it still printed is in the buffer.
    EXPECT_TRUE(sim.readAll().trimmed().isEmpty()) << "no frame is traced twice";
}

// "listening on 3 sensors: ADDRESS; ADDRESS; ADDRESS" split into the addresses.
QStringList AnnouncedSensors(const QString& line, int count) {
    const QString head = QString("hue3-sensor-sim listening on %1 sensors: ").arg(count);
    // An unexpected line gives an empty list, so the callers' size check fails and prints the line
    // itself.
    if (!line.startsWith(head)) return {};
    return line.mid(head.size()).split("; ");
}

TEST(SimExecutableTest, manyTcpSensorsAreAnnouncedTogetherAndTracedByName) {
    QProcess sim;
    sim.start(HUE3_SIM_EXE, {"--tcp", "127.0.0.1:0", "--count", "3", "--trace"});
    const QString line = ReadAnnouncement(sim);
    const QStringList sensors = AnnouncedSensors(line, 3);
    ASSERT_EQ(sensors.size(), 3) << line.toStdString();

    QStringList expected;
    std::vector<std::unique_ptr<RawTcpClient>> clients;
    // Each sensor gets a different order, so a trace line that names the wrong sensor cannot match
    // the expected text.
    const uint16_t orders[] = {7, 9, 5};
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(sensors[k].startsWith("tcp 127.0.0.1:")) << sensors[k].toStdString();
        // Skips the four characters of "tcp ", leaving host and port, which is also the name the
        // trace puts before the order.
        const QString address = sensors[k].mid(4);
        clients.push_back(std::make_unique<RawTcpClient>(address.section(':', 1).toUShort()));
        clients.back()->send(MakeFrame(orders[k]));
        expected << address + " order " + QString::number(orders[k]);
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_GT(clients[k]->receive(6, 2000).size(), 0) << "sensor " << k + 1;

    QStringList lines;
    QElapsedTimer clock;
    clock.start();
    while (lines.size() < 3 && clock.elapsed() < 5000) {
        if (!sim.canReadLine()) sim.waitForReadyRead(200);
        while (sim.canReadLine())
            lines << QString::fromUtf8(sim.readLine()).trimmed();
    }
    // Three sensors work side by side and their lines may come in any order; sorting both lists
    // compares the content alone.
    lines.sort();
    expected.sort();
    EXPECT_EQ(lines, expected);

    ::kill(static_cast<pid_t>(sim.processId()), SIGTERM);
    ASSERT_TRUE(sim.waitForFinished(3000));
    EXPECT_EQ(sim.exitCode(), 0);
}

TEST(SimExecutableTest, manyPseudoTerminalsAnswerAndTheirLinksGoOnSigint) {
    QTemporaryDir dir;
    const QString base = dir.filePath("tty");
    QProcess sim;
    sim.start(HUE3_SIM_EXE, {"--pty", base, "--baud", "115200", "--count", "3"});
    const QString line = ReadAnnouncement(sim);
    const QStringList sensors = AnnouncedSensors(line, 3);
    ASSERT_EQ(sensors.size(), 3) << line.toStdString();
    for (int k = 1; k <= 3; ++k) {
        // With several sensors the given path is a base, and the links are numbered from 1: tty-1,
        // tty-2 and tty-3.
        const QString link = base + "-" + QString::number(k);
        EXPECT_TRUE(sensors[k - 1].startsWith("pty " + link + " (/dev/")) << sensors[k - 1].toStdString();
        EXPECT_TRUE(sensors[k - 1].endsWith(", 115200 baud)")) << sensors[k - 1].toStdString();
        const int fd = OpenLine(link.toStdString());
        ASSERT_GE(fd, 0) << link.toStdString();
        const auto frame = MakeFrame(7);
        ASSERT_EQ(write(fd, frame.data(), frame.size()), 36);
        EXPECT_EQ(ReadFor(fd, 48, 2000), 48) << link.toStdString();
        close(fd);
    }

    ::kill(static_cast<pid_t>(sim.processId()), SIGINT);
    ASSERT_TRUE(sim.waitForFinished(3000));
    EXPECT_EQ(sim.exitCode(), 0);
    // QDir::System is needed to list links whose target is gone. Without it, links left behind
    // after the pseudo-terminals closed would not be seen and the check would pass wrongly.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList())
        << "every link removed";
}

// Asked to, the simulator ends on the first taken port instead of leaving that sensor out.
TEST(SimExecutableTest, aPortInUseEndsItAtOnceWithTheReasonWhenAllOrNone) {
    const uint16_t base = FreePortRange(3);
    ASSERT_NE(base, 0);
    QTcpServer squatter;
    // Takes the third port of the range, so the first two sensors have free ports and the failure
    // comes at the last one.
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, static_cast<quint16>(base + 2)));
    QProcess sim;
    sim.start(HUE3_SIM_EXE, {"--tcp", QString("127.0.0.1:%1").arg(base), "--count", "3", "--all-or-none"});
    // No signal is sent here: the simulator has to end of its own accord.
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 1);
    EXPECT_TRUE(sim.readAllStandardOutput().isEmpty()) << "not announced";
    const QString reason = QString::fromUtf8(sim.readAllStandardError());
    // Sensors are counted from 1, so the port base + 2 belongs to sensor 3.
    EXPECT_TRUE(reason.contains(QString("sensor 3: cannot listen on 127.0.0.1:%1").arg(base + 2)))
        << reason.toStdString();
}

} // namespace
