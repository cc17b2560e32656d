// The command line of hue3-sensor-sim, and the executable itself.
#include "sim/simoptions.h"
#include "simtestsupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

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
                                     "--trickle",
                                     "40",
                                     "--junk-before",
                                     "7",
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
    ASSERT_TRUE(cl.sceneTargets);
    EXPECT_EQ(cl.sceneTargets->size(), 2u);
    EXPECT_DOUBLE_EQ((*cl.sceneTargets)[0].blue, 0.3);
    EXPECT_EQ(*cl.dwellSeconds, 0.0);
    EXPECT_EQ(*cl.noise, 2.5);
    const FaultPlan& f = cl.faults;
    EXPECT_TRUE(f.noAnswer);
    EXPECT_EQ(f.shortBy, 3);
    EXPECT_EQ(f.extraBytes, 4);
    EXPECT_EQ(f.segments, 3);
    EXPECT_EQ(f.segmentPauseMs, 20);
    EXPECT_EQ(f.delayMs, 100);
    EXPECT_EQ(f.closeAfter, 5);
    EXPECT_TRUE(f.hangUp);
    EXPECT_EQ(f.trickleMs, 40);
    EXPECT_EQ(f.junkBefore, 7);
    EXPECT_EQ(f.unaskedBytes, 9);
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
    ASSERT_TRUE(ParseSimCommandLine({"--tcp", "4000"}, cl, error));
    EXPECT_EQ(cl.server.tcpHost, "127.0.0.1");
    EXPECT_EQ(cl.server.tcpPort, 4000);
}

TEST(SimOptionsTest, rejectsBadCommandLines) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{{"--tcp", "host:99999"},
                                                                               {"--baud", "0"},
                                                                               {"--short", "-1"},
                                                                               {"--split", "0"},
                                                                               {"--scene", "1,2"},
                                                                               {"--scene", "0.5,0.5,1.5"},
                                                                               {"--delay"},
                                                                               {"--frobnicate", "1"},
                                                                               {"stray"}}) {
        SimCommandLine cl;
        std::string error;
        EXPECT_FALSE(ParseSimCommandLine(args, cl, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

// The first line the simulator prints, whole (it may reach the pipe in pieces), or what it said on
// stderr if it ended instead.
QString ReadAnnouncement(QProcess& sim) {
    while (!sim.canReadLine() && sim.waitForReadyRead(5000)) {
    }
    if (!sim.canReadLine())
        return "no announcement; stderr: " + QString::fromUtf8(sim.readAllStandardError());
    return QString::fromUtf8(sim.readLine()).trimmed();
}

TEST(SimExecutableTest, announcesItsAddressAnswersAndEndsCleanlyOnSigterm) {
    QProcess sim;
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
    while (answer.size() < 48 && client.waitForReadyRead(2000))
        answer += client.readAll();
    EXPECT_EQ(answer, QByteArray("Bench unit").leftJustified(48, ' '));

    ::kill(static_cast<pid_t>(sim.processId()), SIGTERM);
    ASSERT_TRUE(sim.waitForFinished(3000));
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
    for (uint16_t order : {7, 1, 2, 2, 6, 5}) {
        const auto frame = MakeFrame(order);
        burst.append(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size()));
    }
    client.write(burst.left(80));
    ASSERT_TRUE(client.waitForBytesWritten(2000));
    QThread::msleep(20);
    client.write(burst.mid(80));
    ASSERT_TRUE(client.waitForBytesWritten(2000));

    QStringList lines;
    QElapsedTimer clock;
    clock.start();
    while (lines.size() < 6 && clock.elapsed() < 5000) {
        if (!sim.canReadLine()) sim.waitForReadyRead(200);
        while (sim.canReadLine())
            lines << QString::fromUtf8(sim.readLine()).trimmed();
    }
    EXPECT_EQ(lines, QStringList({"order 7", "order 1", "order 2", "order 2", "order 6", "order 5"}));

    ::kill(static_cast<pid_t>(sim.processId()), SIGTERM);
    ASSERT_TRUE(sim.waitForFinished(3000));
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_TRUE(sim.readAll().trimmed().isEmpty()) << "no frame is traced twice";
}

} // namespace
