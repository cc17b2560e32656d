// SPDX-License-Identifier: Apache-2.0
// The simulator's executable against PCs that misbehave: one that sends requests and never reads
// the answers, and a port of a many-sensor line that someone else holds.
#include "simtestsupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr int kRamAnswer = 404;

// Resident memory of a process in kB, from /proc; -1 when it cannot be read.
long ResidentKb(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            long kb = -1;
            status >> kb;
            return kb;
        }
    return -1;
}

QString Announcement(QProcess& sim) {
    while (!sim.canReadLine() && sim.waitForReadyRead(5000)) {
    }
    if (!sim.canReadLine())
        return "no announcement; stderr: " + QString::fromUtf8(sim.readAllStandardError());
    return QString::fromUtf8(sim.readLine()).trimmed();
}

// The PC's end, non-blocking, with small buffers so that what the kernel holds stays small.
int ConnectTcp(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    const int small = 16 * 1024;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, 2000);
    return fd;
}

int OpenPty(const std::string& link) {
    const int fd = OpenLine(link);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

struct Transport {
    const char* name;
    bool tcp;
};

// Requests for the RAM image (36 bytes in, 404 out) as fast as the line takes them, none of the
// answers read: the simulator's memory stays put, as the line's buffers fill up and hold the PC
// back. Then the PC reads, and every answer is there, whole.
TEST(SimHostilePcTest, aPcThatReadsNoAnswersHoldsNoMemoryAndLosesNoAnswer) {
    for (const Transport t : {Transport{"tcp", true}, Transport{"pty", false}}) {
        SCOPED_TRACE(t.name);
        QTemporaryDir dir;
        const std::string link = dir.filePath("tty").toStdString();
        QProcess sim;
        sim.start(HUE3_SIM_EXE, t.tcp ? QStringList{"--tcp", "127.0.0.1:0"}
                                      : QStringList{"--pty", QString::fromStdString(link)});
        const QString line = Announcement(sim);
        ASSERT_TRUE(line.startsWith("hue3-sensor-sim listening on")) << line.toStdString();
        const int fd = t.tcp ? ConnectTcp(line.section(':', -1).toUShort()) : OpenPty(link);
        ASSERT_GE(fd, 0);
        const long before = ResidentKb(sim.processId());
        ASSERT_GT(before, 0);

        // Whole frames only, so that the count of answers owed is exact.
        const auto frame = MakeFrame(ORDER_READ_RAM);
        long sent = 0;
        std::size_t partial = 0; // bytes of the current frame already written
        long grownKb = 0;
        QElapsedTimer clock;
        clock.start();
        // Unbounded, the simulator grows by hundreds of MB a second here: the loop stops at the bound.
        while (clock.elapsed() < 2000 && grownKb < 64 * 1024) {
            const ssize_t n = write(fd, frame.data() + partial, frame.size() - partial);
            if (n > 0) {
                partial += static_cast<std::size_t>(n);
                if (partial == frame.size()) {
                    partial = 0;
                    ++sent;
                }
                continue;
            }
            ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << std::strerror(errno);
            QThread::msleep(5);
            grownKb = ResidentKb(sim.processId()) - before;
        }
        EXPECT_LT(grownKb, 64 * 1024) << "kB more after " << sent << " requests";
        ASSERT_GT(sent, 1000) << "the line took almost nothing";

        // The PC reads now: what it still had to write goes out as the simulator reads again.
        long got = 0;
        uint8_t buf[65536];
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 2000 && got < sent * kRamAnswer + (partial ? kRamAnswer : 0)) {
            if (partial > 0) {
                const ssize_t w = write(fd, frame.data() + partial, frame.size() - partial);
                if (w > 0 && (partial += static_cast<std::size_t>(w)) == frame.size()) {
                    partial = 0;
                    ++sent;
                }
            }
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0) {
                got += n;
                quiet.restart();
            }
        }
        EXPECT_EQ(got, sent * kRamAnswer) << sent << " requests";
        close(fd);
        ::kill(static_cast<pid_t>(sim.processId()), SIGTERM);
        ASSERT_TRUE(sim.waitForFinished(5000));
        EXPECT_EQ(sim.exitCode(), 0);
    }
}

// A line of three sensors, the second's port already taken: that one is named, the others serve.
TEST(SimHostilePcTest, aTakenPortOfManyLeavesOutOnlyItsSensor) {
    const uint16_t base = FreePortRange(3);
    ASSERT_NE(base, 0);
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, static_cast<quint16>(base + 1)));
    QProcess sim;
    sim.start(HUE3_SIM_EXE, {"--tcp", "127.0.0.1:" + QString::number(base), "--count", "3"});
    const QString line = Announcement(sim);
    const QString first = "tcp 127.0.0.1:" + QString::number(base);
    const QString third = "tcp 127.0.0.1:" + QString::number(base + 2);
    EXPECT_EQ(line, "hue3-sensor-sim listening on 2 sensors: " + first + "; " + third);
    // Written before the announcement, but it may reach us after it.
    QString error;
    QElapsedTimer clock;
    clock.start();
    while (!error.contains('\n') && clock.elapsed() < 5000) {
        sim.waitForReadyRead(50);
        error += QString::fromUtf8(sim.readAllStandardError());
    }
    EXPECT_TRUE(error.contains("sensor 2: cannot listen on 127.0.0.1:" + QString::number(base + 1)))
        << error.toStdString();
    for (const uint16_t port : {base, static_cast<uint16_t>(base + 2)}) {
        RawTcpClient client(port);
        client.send(MakeFrame(ORDER_VERSION));
        EXPECT_EQ(client.receive(48, 2000).size(), 48) << "port " << port;
    }
    ::kill(static_cast<pid_t>(sim.processId()), SIGTERM);
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 0);
}

// No sensor can serve: the simulator ends, there is nothing to offer.
TEST(SimHostilePcTest, noPortFreeEndsTheSimulator) {
    const uint16_t base = FreePortRange(2);
    ASSERT_NE(base, 0);
    QTcpServer first, second;
    ASSERT_TRUE(first.listen(QHostAddress::LocalHost, base));
    ASSERT_TRUE(second.listen(QHostAddress::LocalHost, static_cast<quint16>(base + 1)));
    QProcess sim;
    sim.start(HUE3_SIM_EXE, {"--tcp", "127.0.0.1:" + QString::number(base), "--count", "2"});
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 1);
    EXPECT_TRUE(sim.readAllStandardOutput().isEmpty()) << "no announcement";
}

} // namespace
