// SPDX-License-Identifier: Apache-2.0
// hue3ctl at its edges, run as the real executable: output that nobody takes (a reader gone, a full
// disk) ends the command with one line; Ctrl-C during send says how far the image got; a sensor list
// that is no plain file, or that names two sensors with one file, is refused before a sensor is asked.
#include "ctltestsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>

namespace {

using namespace hue3::test;

class CtlEdgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(StartTcpSim(server, address, error)) << error;
    }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

    QTemporaryDir dir;
    SimulatedSensor sensor;
    SimServer server{sensor};
    QStringList address; // --tcp 127.0.0.1:PORT
};

// hue3ctl's arguments, then what its standard output is led into, by bash; before: bash's own
// commands ahead of it.
CtlResult RunCtlInto(const QStringList& args, const QString& redirect, const QString& before = {},
                     int timeoutMs = 15000) {
    // The exit code is hue3ctl's, not that of the reader at the end of the pipe.
    return RunProcess(
        "bash",
        QStringList{"-c", before + "\"$0\" \"$@\" " + redirect + "; exit ${PIPESTATUS[0]}", CtlPath()} + args,
        {}, timeoutMs);
}

TEST_F(CtlEdgeTest, outputNobodyTakesEndsTheCommandWithOneLineAndCode5) {
    const struct {
        const char* what;
        QStringList args;
        const char* redirect;
        const char* says;
    } cases[] = {
        {"frames into a pipe closed after one line", {"frames"}, "| head -1", "(Broken pipe) after "},
        {"frames onto a full disk", {"frames", "--count", "3"}, "> /dev/full", "(No space left on device)"},
        {"json frames onto a full disk", {"frames", "--json"}, "> /dev/full", "(No space left on device)"},
        {"the version onto a full disk", {"version"}, "> /dev/full", "(No space left on device)"},
    };
    for (const auto& c : cases) {
        const CtlResult r = RunCtlInto(address + c.args, c.redirect);
        EXPECT_EQ(r.exitCode, 5) << c.what << ": " << r.err;
        ASSERT_EQ(r.errLines().size(), 1u) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.rfind("hue3ctl: standard output cannot be written ", 0), 0u)
            << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
        EXPECT_LT(r.seconds, 5) << c.what;
    }
}

// A file that may grow to 1 KiB takes the header and some frames whole, then part of one: the count
// is of the lines in the file, not of the frames the sensor gave.
TEST_F(CtlEdgeTest, aFailedOutputCountsTheFramesThatLeft) {
    const QString file = dir.filePath("frames.txt");
    const CtlResult r = RunCtlInto(address + QStringList{"frames", "--count", "40"}, "> '" + file + "'",
                                   "trap '' XFSZ; ulimit -f 1; ");
    EXPECT_EQ(r.exitCode, 5) << r.err;
    const std::string text = ReadAll(file.toStdString());
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    ASSERT_GE(lines, 3) << text;
    EXPECT_NE(r.err.find("(File too large) after " + std::to_string(lines - 1) + " frames\n"),
              std::string::npos)
        << r.err;
}

TEST_F(CtlEdgeTest, ctrlCDuringSendSaysHowFarTheImageGot) {
    WriteAll(path("good.dat"), FileText(sensor.ram()));
    QProcess p;
    p.start(CtlPath(), address + QStringList{"send", dir.filePath("good.dat")});
    ASSERT_TRUE(p.waitForStarted(5000));
    // The 32 frames are in; the read-back is half a second away.
    QElapsedTimer clock;
    clock.start();
    while (sensor.received().size() < 32 && clock.elapsed() < 10000)
        QThread::msleep(2);
    ASSERT_EQ(sensor.received().size(), 32u);
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(3000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 3);
    const std::string err = p.readAllStandardError().toStdString();
    ASSERT_EQ(CtlResult::SplitLines(err).size(), 1u) << err;
    EXPECT_NE(err.find("interrupted after 32 of 32 frames were written, before the read-back"),
              std::string::npos)
        << err;
}

TEST_F(CtlEdgeTest, aSensorListThatIsNoPlainFileIsRefusedAtOnceNamingIt) {
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder"));
    const struct {
        std::string list;
        const char* says;
    } cases[] = {
        {"/dev/zero", "not a plain file (a folder, pipe or device)"},
        {path("pipe"), "not a plain file (a folder, pipe or device)"},
        {path("folder"), "not a plain file (a folder, pipe or device)"},
        {path("missing"), "no such file"},
    };
    for (const auto& c : cases) {
        const CtlResult r = RunCtl({"--sensors", QString::fromStdString(c.list), "version"}, {}, 10000);
        EXPECT_EQ(r.exitCode, 5) << c.list << ": " << r.err;
        ASSERT_EQ(r.errLines().size(), 1u) << c.list << ": " << r.err;
        EXPECT_EQ(r.err, "hue3ctl: " + c.list + ": " + c.says + "\n");
        EXPECT_LT(r.seconds, 5) << c.list;
    }
    EXPECT_TRUE(sensor.received().empty());
}

// Files are named through Qt, where bytes that are not UTF-8 all read as one replacement character:
// a\xff and a\xfe would share a.dat's place.
TEST_F(CtlEdgeTest, twoNamesOfOneFileAreRefusedAsADuplicate) {
    const std::string at = address[1].toStdString();
    WriteAll(path("list.txt"), "a\xff tcp " + at + "\na\xfe tcp " + at + "\n");
    const CtlResult r =
        RunCtl({"--sensors", QString::fromStdString(path("list.txt")), "get", dir.filePath("out")});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    ASSERT_EQ(r.errLines().size(), 1u) << r.err;
    EXPECT_NE(r.err.find("list.txt:2: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("taken by line 1"), std::string::npos) << r.err;
    EXPECT_TRUE(sensor.received().empty());
}

} // namespace
