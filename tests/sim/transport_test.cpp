// SPDX-License-Identifier: Apache-2.0
// The simulated sensor on its transports: TCP on loopback and the pseudo-terminal.
#include "sim/simserver.h"
#include "simtestsupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

// Reads until the line hangs up (reads as ended) and returns the bytes read before; -1 when it did not
// hang up within timeoutMs of quiet.
int ReadUntilHangUp(int fd, int timeoutMs) {
    int got = 0;
    pollfd p{fd, POLLIN, 0};
    uint8_t buf[64];
    while (poll(&p, 1, timeoutMs) == 1) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return got;
        got += static_cast<int>(n);
    }
    return -1;
}

// Runs the simulated sensor behind a real SimServer and checks what a client gets over TCP and
// over a pseudo-terminal. The TCP fixture starts its server before each test on a port chosen by
// the system, which clients then ask for. The pseudo-terminal tests start theirs themselves, since
// the path and the baud rate differ. Requests are built by MakeFrame, and answers are judged
// mainly by how many bytes arrive in a given time.
class SimTcpTest : public ::testing::Test {
protected:
    void SetUp() override {
        SimServerOptions options;
        options.tcp = true;
        options.tcpPort = 0;
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so no test talks to a server
        // that did not start.
        ASSERT_TRUE(server.start(options, error)) << error;
    }
    // Declared before the server, which refers to it, so the sensor is built first and destroyed
    // last.
    SimulatedSensor sensor;
    SimServer server{sensor};
};

TEST_F(SimTcpTest, answersEveryOrderWithItsLengthAndIgnoresBadFrames) {
    RawTcpClient client(server.tcpPort());
    ASSERT_EQ(client.socket.state(), QAbstractSocket::ConnectedState);
    FrameReader::Frame bad = MakeFrame(7);
    bad[1] = 0x54;
    client.send(bad);
    // Silence is the expected result, so this waits out the 100 ms. The same connection then has
    // to serve the good frames below.
    EXPECT_EQ(client.receive(1, 100).size(), 0);
    struct Case {
        uint16_t order;
        int length;
    };
    for (Case c : {Case{1, 0}, Case{2, 0}, Case{3, 404}, Case{4, 404}, Case{5, 32}, Case{6, 0}, Case{7, 48},
                   Case{8, 0}, Case{9, 6}, Case{19, 32}}) {
        client.send(MakeFrame(c.order, {1024, 1024, 1024}));
        // For a length of 0 the first wait is skipped, and the 50 ms of settling shows that
        // nothing comes.
        EXPECT_EQ(client.receive(c.length, 1000).size(), c.length) << "order " << c.order;
    }
}

TEST_F(SimTcpTest, faultsShapeWhatArrives) {
    RawTcpClient client(server.tcpPort());
    struct Case {
        const char* name;
        FaultPlan plan;
        int expected;
    };
    FaultPlan none, shortBy, extra, delayed, unasked;
    none.noAnswer = true;
    shortBy.shortBy = 4;
    extra.extraBytes = 2;
    delayed.delayMs = 200;
    unasked.unaskedBytes = 10;
    for (const Case& c : {Case{"none", none, 0}, Case{"short", shortBy, 28}, Case{"extra", extra, 34},
                          Case{"delay", delayed, 32}, Case{"unasked", unasked, 42}}) {
        // The plan is exchanged while the client stays connected, so it has to take effect on the
        // open connection.
        server.setFaults(c.plan);
        QElapsedTimer clock;
        clock.start();
        client.send(MakeFrame(5));
        // Asking for one byte more than expected keeps the client listening for the full time, so
        // a surplus byte would be counted.
        EXPECT_EQ(client.receive(c.expected + 1, 400).size(), c.expected) << c.name;
        if (c.plan.delayMs > 0) {
            EXPECT_GE(clock.elapsed(), c.plan.delayMs) << c.name;
        }
    }
}

TEST_F(SimTcpTest, closesTheConnectionAfterTheGivenNumberOfFrames) {
    FaultPlan f;
    // Both frames are still answered in full; the connection closes after the second answer.
    f.closeAfter = 2;
    server.setFaults(f);
    RawTcpClient client(server.tcpPort());
    client.send(MakeFrame(7));
    EXPECT_EQ(client.receive(48, 1000).size(), 48);
    client.send(MakeFrame(9));
    EXPECT_EQ(client.receive(6, 1000).size(), 6);
    // The close may already have been noticed while receive was settling. waitForDisconnected
    // returns false on an unconnected socket, so the state is tested first.
    EXPECT_TRUE(client.socket.state() == QAbstractSocket::UnconnectedState ||
                client.socket.waitForDisconnected(1000));

    RawTcpClient next(server.tcpPort()); // a new connection is served afresh
    next.send(MakeFrame(7));
    EXPECT_EQ(next.receive(48, 1000).size(), 48);
}

// Members are destroyed in reverse order: the server goes first, while its sensor and the
// directory with its link still exist.
class SimPtyTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
    SimulatedSensor sensor;
    SimServer server{sensor};
};

TEST_F(SimPtyTest, pacedLineTakesTheWireTimeAndLinkGoesAtStop) {
    SimServerOptions options;
    options.ptyPath = Path("ttySIM");
    options.baud = 19200;
    std::string error;
    ASSERT_TRUE(server.start(options, error)) << error;
    const int fd = OpenLine(options.ptyPath);
    ASSERT_GE(fd, 0);

    const auto frame = MakeFrame(3);
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(write(fd, frame.data(), frame.size()), 36);
    EXPECT_EQ(ReadFor(fd, 404, 2000), 404);
    // (36 + 404) bytes of 10 bits at 19200 baud
    EXPECT_GE(clock.nsecsElapsed() / 1e9, 440 * 10 / 19200.0);
    // The wire time is 4400 / 19200, about 0.229 s, and the upper limit about 0.275 s. The lower
    // bound fails if request or answer is passed on unpaced.
    EXPECT_LT(clock.nsecsElapsed() / 1e9, 440 * 10 / 19200.0 * 1.2);
    close(fd);

    server.stop();
    struct stat st {};
    // lstat looks at the link itself. stat would follow it and also fail for a link left behind
    // whose terminal has gone.
    EXPECT_NE(lstat(options.ptyPath.c_str(), &st), 0) << "link removed";
}

// A pulled adapter takes its name along: the kernel gives the freed /dev/pts number to the next
// terminal opened anywhere, and a program connecting again by the link must find nothing rather
// than another process's line.
TEST_F(SimPtyTest, aHangUpTakesTheLinkWithTheLineAndReplugBringsItBack) {
    FaultPlan f;
    f.closeAfter = 1;
    f.hangUp = true;
    server.setFaults(f);
    SimServerOptions options;
    options.ptyPath = Path("ttySIM");
    std::string error;
    ASSERT_TRUE(server.start(options, error)) << error;
    int fd = OpenLine(options.ptyPath);
    ASSERT_GE(fd, 0);
    const auto frame = MakeFrame(7);
    ASSERT_EQ(write(fd, frame.data(), frame.size()), 36);
    // The last answer reaches the PC whole, then the line hangs up: a hung-up terminal reads as
    // ended (EIO).
    EXPECT_EQ(ReadUntilHangUp(fd, 2000), 48) << "the answer before the hang-up";
    close(fd);
    struct stat st {};
    EXPECT_NE(lstat(options.ptyPath.c_str(), &st), 0) << "the link went with the line";

    server.setFaults(FaultPlan{});
    ASSERT_TRUE(server.replug(error)) << error;
    fd = OpenLine(options.ptyPath);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, frame.data(), frame.size()), 36);
    EXPECT_EQ(ReadFor(fd, 48, 1000), 48);
    close(fd);
}

// The hang-up waits for the PC to take the bytes that were on the wire before it, but not without
// end for a PC that does not read, nor at all for bytes its driver holds back for a count that does
// not come (they go down with the line).
TEST_F(SimPtyTest, aHangUpWaitsForThePcToReadTheLastAnswerWithinABound) {
    struct Case {
        const char* name;
        int readAfterMs; // < 0: never reads
        int wakeCount;   // the driver hands bytes over from this many on
        int hangUpByMs;  // the line is gone by then at the latest
    };
    for (const Case c : {Case{"reads late", 300, 1, 2000}, Case{"never reads", -1, 1, 5000},
                         Case{"waits for more than comes", -1, 60, 300}}) {
        SCOPED_TRACE(c.name);
        FaultPlan f;
        f.closeAfter = 1;
        f.hangUp = true;
        server.setFaults(f);
        SimServerOptions options;
        options.ptyPath = Path("ttySIM");
        std::string error;
        ASSERT_TRUE(server.start(options, error)) << error;
        const int fd = OpenLine(options.ptyPath);
        ASSERT_GE(fd, 0);
        termios t{};
        tcgetattr(fd, &t);
        t.c_cc[VMIN] = static_cast<cc_t>(c.wakeCount);
        tcsetattr(fd, TCSANOW, &t);
        const auto frame = MakeFrame(7);
        ASSERT_EQ(write(fd, frame.data(), frame.size()), 36);
        struct stat st {};
        if (c.readAfterMs >= 0) {
            usleep(static_cast<useconds_t>(c.readAfterMs) * 1000);
            EXPECT_EQ(lstat(options.ptyPath.c_str(), &st), 0) << "the line waits for the PC";
            EXPECT_EQ(ReadUntilHangUp(fd, 2000), 48);
        } else {
            QElapsedTimer clock;
            clock.start();
            while (lstat(options.ptyPath.c_str(), &st) == 0 && clock.elapsed() < c.hangUpByMs)
                usleep(10000);
            EXPECT_NE(lstat(options.ptyPath.c_str(), &st), 0) << "the line went all the same";
            EXPECT_GE(ReadUntilHangUp(fd, 2000), 0);
        }
        close(fd);
        server.stop();
    }
}

TEST_F(SimPtyTest, staleLinkIsReplacedButAFileIsNot) {
    // A link to nowhere, as a simulator that was killed would leave behind.
    ASSERT_EQ(symlink("/dev/nonexistent", Path("stale").c_str()), 0);
    std::ofstream(Path("file")) << "keep me";
    SimServerOptions options;
    std::string error;
    options.ptyPath = Path("file");
    EXPECT_FALSE(server.start(options, error));
    EXPECT_NE(error.find("not a link"), std::string::npos) << error;
    std::ifstream kept(Path("file"));
    // The refusal must come before anything is removed or written, so the content has to be
    // intact.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");

    options.ptyPath = Path("stale");
    // The same server starts here after a refused start, so a failure must not leave it unusable.
    ASSERT_TRUE(server.start(options, error)) << error;
    const int fd = OpenLine(options.ptyPath);
    const auto frame = MakeFrame(7);
    ASSERT_EQ(write(fd, frame.data(), frame.size()), 36);
    EXPECT_EQ(ReadFor(fd, 48, 1000), 48);
    close(fd);
}

} // namespace
