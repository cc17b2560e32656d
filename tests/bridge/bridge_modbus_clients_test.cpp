// SPDX-License-Identifier: Apache-2.0
// hue3-bridge's Modbus server against clients that are slow, split or pipeline their requests, ask
// for functions nobody serves, or come when the bridge has no descriptor left: raw sockets beside
// libmodbus's own client, the real executable and the simulated sensors.
#include "modbustestsupport.h"
#include "sim/simchildprocess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace hue3::bridgetest;
using Bytes = std::vector<uint8_t>;

// A request of FUNCTION to UNIT with DATA after it, transaction TID.
Bytes Request(uint16_t tid, uint8_t unit, uint8_t function, const Bytes& data = {}) {
    const auto length = static_cast<uint16_t>(2 + data.size());
    Bytes r = {static_cast<uint8_t>(tid >> 8),    static_cast<uint8_t>(tid),    0,    0,
               static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), unit, function};
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

Bytes ReadInput(uint16_t tid, uint8_t unit = 1) {
    return Request(tid, unit, 0x04, {0, 0, 0, kRegisters});
}

bool SendAll(int fd, const uint8_t* p, std::size_t n) {
    return ::send(fd, p, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n);
}

// Exactly N bytes within SECONDS, or fewer when the peer closed or the time ran out.
Bytes Receive(int fd, std::size_t n, double seconds) {
    Bytes got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < n) {
        const int left = static_cast<int>(seconds * 1000 - clock.elapsed());
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, left) <= 0) break;
        uint8_t b[512];
        const ssize_t r = ::recv(fd, b, std::min(sizeof b, n - got.size()), 0);
        if (r <= 0) break;
        got.insert(got.end(), b, b + r);
    }
    return got;
}

// Closed by the bridge within MS; otherwise back after exactly that long (a trickle's pace).
bool ClosedWithin(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return false;
    char c;
    return ::recv(fd, &c, 1, MSG_DONTWAIT | MSG_PEEK) <= 0;
}

struct Bridge1 {
    SimChildProcess sim;
    BridgeProcess bridge;
    int port = 0;
    // COUNT sensors as units 1...; started and online.
    bool start(int count = 1, const QByteArray& modbus = {}) {
        if (!sim.start({"--tcp", "127.0.0.1:0", "--count", QString::number(count)})) return false;
        port = FreePort();
        QByteArray ini = ModbusSection(port, modbus);
        for (int k = 0; k < count; ++k)
            ini += SensorSection("s" + QByteArray::number(k + 1), sim.ports[k]);
        if (!bridge.start(ini) || !WaitListening(port)) return false;
        Client c(port);
        return c.connect() && WaitUntil(
                                  [&] {
                                      Block b{};
                                      return c.read(count, b) == 0 && b[kState] == 1 && Counter(b) > 2;
                                  },
                                  10);
    }
};

// Whole answers to input register reads, one per transaction in TIDS, in order.
void ExpectReadAnswers(const Bytes& got, const std::vector<uint16_t>& tids) {
    constexpr std::size_t kAnswer = 9 + 2 * kRegisters;
    ASSERT_EQ(got.size(), kAnswer * tids.size());
    for (std::size_t i = 0; i < tids.size(); ++i) {
        const uint8_t* a = &got[i * kAnswer];
        EXPECT_EQ(a[0] << 8 | a[1], tids[i]);
        EXPECT_EQ(a[5], kAnswer - 6);
        EXPECT_EQ(a[7], 0x04);
        EXPECT_EQ(a[8], 2 * kRegisters);
        EXPECT_EQ(a[9] << 8 | a[10], 1) << "state of unit 1";
    }
}

// How the bytes of requests may reach the bridge: pieces with a pause before each but the first.
struct Arrival {
    const char* what;
    std::vector<std::size_t> pieces; // lengths; the last piece takes the rest
    int pauseMs;
    int requests;
    bool answered; // false: the whole took longer than a request may
};

const Arrival kArrivals[] = {
    {"whole", {}, 0, 1, true},
    {"within the header, then after it", {3, 5}, 40, 1, true},
    {"a byte at a time, 5 ms apart", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 5, 1, true},
    {"three in one write", {}, 0, 3, true},
    {"one and half of the next, its rest later", {18}, 50, 2, true},
    {"a byte at a time, 30 ms apart (330 ms in all)", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 30, 1, false},
};

// A request is framed by its length, however it arrives; one that takes longer than 200 ms from its
// first byte to its last is not waited for, and the client goes.
TEST(BridgeModbusClientsTest, requestsAreFramedByTheirLengthWithinOneDeadline) {
    Bridge1 b;
    ASSERT_TRUE(b.start()) << b.bridge.log().toStdString();
    for (const Arrival& a : kArrivals) {
        SCOPED_TRACE(a.what);
        const int fd = RawConnect(b.port);
        ASSERT_GE(fd, 0);
        Bytes bytes;
        std::vector<uint16_t> tids;
        for (int i = 0; i < a.requests; ++i) {
            tids.push_back(static_cast<uint16_t>(0x100 + i));
            const Bytes r = ReadInput(tids.back());
            bytes.insert(bytes.end(), r.begin(), r.end());
        }
        std::size_t at = 0;
        bool sent = true;
        for (std::size_t piece : a.pieces) {
            if (!(sent = SendAll(fd, &bytes[at], piece))) break;
            at += piece;
            std::this_thread::sleep_for(std::chrono::milliseconds(a.pauseMs));
        }
        sent = sent && SendAll(fd, &bytes[at], bytes.size() - at);
        if (a.answered) {
            ASSERT_TRUE(sent);
            ExpectReadAnswers(Receive(fd, (9 + 2 * kRegisters) * tids.size(), 2.0), tids);
            // The connection goes on.
            const Bytes again = ReadInput(7);
            ASSERT_TRUE(SendAll(fd, again.data(), again.size()));
            ExpectReadAnswers(Receive(fd, 9 + 2 * kRegisters, 2.0), {7});
        } else {
            EXPECT_TRUE(ClosedByPeer(fd, 2.0));
        }
        ::close(fd);
    }
    EXPECT_TRUE(WaitUntil(
        [&] { return b.bridge.log().contains("modbus: client dropped (request not whole in time)"); }, 2))
        << b.bridge.log().toStdString();
    EXPECT_EQ(b.bridge.terminate(), 0);
}

struct Unserved {
    const char* what;
    uint8_t function;
    Bytes data;
    uint8_t exception;
};

const Unserved kUnserved[] = {
    {"CANopen general reference (2B/0D)", 0x2B, {0x0D, 0x00, 0x00}, 0x01},
    {"diagnostics, echo (08/00)", 0x08, {0x00, 0x00, 0x12, 0x34}, 0x01},
    {"report server id (11)", 0x11, {}, 0x01},
    {"no function at all (81)", 0x81, {0x00, 0x00}, 0x01},
    {"a user function with 40 bytes (65)", 0x65, Bytes(40, 0xA5), 0x01},
    {"read input registers, two bytes short", 0x04, {0x00, 0x00}, 0x03},
    {"read holding registers, a byte too many", 0x03, {0x00, 0x00, 0x00, 0x01, 0x00}, 0x03},
};

// A function nobody serves gets exception 01 (a read of the wrong length 03), under its own
// transaction, and the connection stays for the next request.
TEST(BridgeModbusClientsTest, unservedFunctionsGetAnExceptionAndTheConnectionStays) {
    Bridge1 b;
    ASSERT_TRUE(b.start()) << b.bridge.log().toStdString();
    const int fd = RawConnect(b.port);
    ASSERT_GE(fd, 0);
    uint16_t tid = 0x4000;
    for (const Unserved& u : kUnserved) {
        SCOPED_TRACE(u.what);
        const Bytes r = Request(++tid, 1, u.function, u.data);
        ASSERT_TRUE(SendAll(fd, r.data(), r.size()));
        const Bytes want = {static_cast<uint8_t>(tid >> 8),
                            static_cast<uint8_t>(tid),
                            0,
                            0,
                            0,
                            3,
                            1,
                            static_cast<uint8_t>(u.function | 0x80),
                            u.exception};
        EXPECT_EQ(Receive(fd, want.size(), 2.0), want);
        const Bytes read = ReadInput(++tid);
        ASSERT_TRUE(SendAll(fd, read.data(), read.size()));
        ExpectReadAnswers(Receive(fd, 9 + 2 * kRegisters, 2.0), {tid});
    }
    ::close(fd);
    EXPECT_FALSE(b.bridge.log().contains("client dropped")) << b.bridge.log().toStdString();
    EXPECT_EQ(b.bridge.terminate(), 0);
}

// A client that trickles a write of 123 registers (259 bytes) at 190 ms a byte, again and again,
// holds up nothing: the sensors keep their frame rate and another client is answered at once, while
// the trickler goes 200 ms after each first byte.
TEST(BridgeModbusClientsTest, aRequestTrickledAtOneByteIn190msHoldsUpNoSensorAndNoClient) {
    Bridge1 b;
    ASSERT_TRUE(b.start(2)) << b.bridge.log().toStdString();
    Client meter(b.port);
    ASSERT_TRUE(meter.connect());
    constexpr double kWindow = 4.0;
    const double alone[2] = {FrameRate(meter, 1, kWindow), FrameRate(meter, 2, kWindow)};

    Bytes write = {0x00, 0x00, 0x00, 123, 246};
    write.resize(write.size() + 246, 0x5A);
    const Bytes trickle = Request(1, 1, 0x10, write);
    ASSERT_EQ(trickle.size(), 259u);
    std::atomic<bool> stop{false};
    std::atomic<int> attempts{0}, mostBytes{0};
    std::atomic<qint64> longestMs{0};
    std::thread trickler([&] {
        while (!stop) {
            const int fd = RawConnect(b.port);
            if (fd < 0) return;
            ++attempts;
            QElapsedTimer held;
            held.start();
            int sent = 0;
            while (!stop && sent < static_cast<int>(trickle.size()) && SendAll(fd, &trickle[sent], 1)) {
                ++sent;
                if (ClosedWithin(fd, 190)) break;
            }
            mostBytes = std::max<int>(mostBytes, sent);
            longestMs = std::max<qint64>(longestMs, held.elapsed());
            ::close(fd);
        }
    });
    std::atomic<int> reads{0}, failures{0};
    std::atomic<qint64> slowestMs{0};
    std::thread other([&] {
        Client c(b.port);
        if (!c.connect()) return void(++failures);
        while (!stop) {
            QElapsedTimer t;
            t.start();
            Block r{};
            (c.read(2, r) == 0 ? reads : failures)++;
            slowestMs = std::max<qint64>(slowestMs, t.elapsed());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    Sleep(0.5);
    const double trickled[2] = {FrameRate(meter, 1, kWindow), FrameRate(meter, 2, kWindow)};
    stop = true;
    trickler.join();
    other.join();

    for (int k = 0; k < 2; ++k)
        std::printf("sensor %d: %.2f frames/s alone, %.2f while a client trickles (%.3f)\n", k + 1, alone[k],
                    trickled[k], trickled[k] / alone[k]);
    std::printf("trickler: %d connections, at most %d bytes and %lld ms each; the other client: %d reads, "
                "slowest %lld ms, %d failed\n",
                attempts.load(), mostBytes.load(), static_cast<long long>(longestMs.load()), reads.load(),
                static_cast<long long>(slowestMs.load()), failures.load());
    for (int k = 0; k < 2; ++k) {
        EXPECT_GT(alone[k], 15.0);
        EXPECT_GE(trickled[k], 0.95 * alone[k]) << "sensor " << k + 1;
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(reads, 2 * kWindow * 10);
    EXPECT_LT(slowestMs, 150); // a loop held for one byte of the trickle would show 190 ms
    EXPECT_GE(attempts, 10);
    EXPECT_LE(mostBytes, 3);
    EXPECT_LT(longestMs, 1000);
    EXPECT_EQ(b.bridge.terminate(), 0);
}

// Connections that start a TCP handshake and are never used for anything else.
int ConnectNoWait(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
}

double CpuShare(qint64 pid, double seconds) {
    const double before = ProcessCpuSeconds(pid);
    Sleep(seconds);
    return (ProcessCpuSeconds(pid) - before) / seconds;
}

// With its descriptors used up, the bridge stops taking clients for a while instead of trying again
// at once (a core spinning on the readable listening socket), says why once, and takes them again
// once clients left.
TEST(BridgeModbusClientsTest, noDescriptorLeftPausesAcceptingInsteadOfSpinning) {
    Bridge1 b;
    b.bridge.openFileLimit = 40;
    ASSERT_TRUE(b.start(1, "max_clients = 200\n")) << b.bridge.log().toStdString();
    const double idle = CpuShare(b.bridge.pid(), 2.0);
    std::vector<int> crowd;
    for (int i = 0; i < 50; ++i)
        crowd.push_back(ConnectNoWait(b.port));
    EXPECT_TRUE(WaitUntil([&] { return b.bridge.log().contains("Too many open files"); }, 5))
        << b.bridge.log().toStdString();
    const double crowded = CpuShare(b.bridge.pid(), 3.0);
    for (int fd : crowd)
        ::close(fd);
    // The accepted ones are seen gone, the waiting ones are taken and seen gone, and a place is free.
    Client late(b.port);
    Block r{};
    EXPECT_TRUE(WaitUntil([&] { return late.connect() && late.read(1, r) == 0; }, 10))
        << b.bridge.log().toStdString();
    const double after = CpuShare(b.bridge.pid(), 2.0);
    std::printf("bridge CPU: %.1f %% before, %.1f %% with its descriptors used up, %.1f %% after\n",
                100 * idle, 100 * crowded, 100 * after);
    EXPECT_LT(crowded, idle + 0.15);
    EXPECT_LT(after, idle + 0.15);
    EXPECT_EQ(b.bridge.log().count("Too many open files"), 1) << b.bridge.log().toStdString();
    EXPECT_TRUE(b.bridge.running());
    EXPECT_EQ(b.bridge.terminate(), 0);
}

} // namespace
