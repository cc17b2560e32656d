// SPDX-License-Identifier: Apache-2.0
// The sensor session over TCP against the simulated sensor on loopback.
#include "link/linkerrors.h"
#include "sessiontestsupport.h"
#include "sim/simserver.h"

#include <gtest/gtest.h>

#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <vector>

namespace {

using namespace hue3::test;

// Runs a SensorSession over a real loopback connection against a simulated sensor whose faults are
// set per test. The fixture starts the server, counts the session's loss signals and opens the
// connection; a test then sets a FaultPlan, runs exchanges and checks status, byte counts, time
// and losses. The faults must be set before the exchange they are meant for. The open tests at the
// end need no simulator and check the code with which a connect fails.
std::string Text(const ExchangeResult& r) {
    return r.answer.toStdString();
}

class LinkTcpTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        SimServerOptions options;
        options.tcp = true;
        // Port 0 lets the system pick a free port, so the real number has to be read from the
        // server once it has started.
        options.tcpPort = 0;
        ASSERT_TRUE(server.start(options, error)) << error;
        // Connected before the session opens, so that a loss during or right after the connect is
        // counted too.
        QObject::connect(&session, &SensorSession::lost, [this] { ++losses; });
        ASSERT_EQ(OpenSession(session, TcpAddress(server.tcpPort())), 0);
    }

    // The server is built from the sensor, so the sensor must be declared first. Destruction runs
    // the other way round: session, server, sensor.
    SimulatedSensor sensor;
    SimServer server{sensor};
    SensorSession session;
    int losses = 0;
};

TEST_F(LinkTcpTest, everyOrderIsAnsweredWithItsLength) {
    ASSERT_TRUE(session.isOpen());
    for (uint16_t order : {7, 3, 4, 5, 19, 9}) {
        const ExchangeResult r = RunExchange(session, order);
        EXPECT_TRUE(r.ok()) << "order " << order << ": " << ExchangeStatusText(r.status);
        EXPECT_EQ(r.missing(), 0) << "order " << order;
        EXPECT_EQ(r.answer.size(), static_cast<int>(ResponseLength(order)));
        // The whole request frame is 36 bytes, whatever the order and the length of its answer.
        EXPECT_EQ(r.written, 36);
    }
    EXPECT_EQ(Text(RunExchange(session, 7)), SimulatedSensor::DefaultVersionText());
}

TEST_F(LinkTcpTest, anImageWrittenAndStoredIsReadBackFromRamAndEeprom) {
    uint16_t image[kImageWords];
    // Neighbouring words differ (7, 10, 13 and so on), so a word that is shifted or swapped on the
    // way shows up in the comparison.
    for (std::size_t i = 0; i < kImageWords; ++i)
        image[i] = static_cast<uint16_t>(3 * i + 7);
    unsigned char frame[kFrameBytes] = {};
    std::vector<int> rows;
    ImageWrite w{frame, image, true, [&](uint16_t order, uint16_t index) {
                     // The hook is told of other orders as well; counting the row orders alone
                     // lets the number be compared with kTeachRows, apart from the 33 frames in
                     // total.
                     if (order == ORDER_ROW) rows.push_back(index);
                 }};
    Awaiter done;
    int frames = 0;
    WriteImage(session, w, [&](const ExchangeResult& last, int n) {
        EXPECT_TRUE(last.ok());
        frames = n;
        done.finish();
    });
    ASSERT_TRUE(done.wait(5.0));
    EXPECT_EQ(frames, 33);
    EXPECT_EQ(rows.size(), kTeachRows);
    // Three different factors, so that a mix-up of places shows when the first and the third are
    // read back below as 1100 and 900.
    EXPECT_TRUE(RunExchange(session, Frame(ORDER_SET_CF, 0, nullptr, {1100, 1000, 900}), 0).ok());

    // Each pass waits for its read to finish before the next starts, because a session refuses a
    // second exchange while one is running.
    for (bool eeprom : {false, true}) {
        Awaiter read;
        ImageWords got{};
        RequestImage(session, eeprom, [&](const ExchangeResult& r, const ImageWords& words) {
            EXPECT_TRUE(r.ok());
            got = words;
            read.finish();
        });
        ASSERT_TRUE(read.wait(5.0));
        EXPECT_TRUE(std::equal(got.begin(), got.end(), image)) << (eeprom ? "EEPROM" : "RAM");
    }
    Awaiter cf;
    RequestFactors(session, [&](const ExchangeResult& r, const CalibrationFactors& f) {
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(f.cfrot, 1100);
        EXPECT_EQ(f.cfblau, 900);
        cf.finish();
    });
    EXPECT_TRUE(cf.wait(5.0));
}

TEST_F(LinkTcpTest, answerInThreeSegmentsIsAssembledInOrder) {
    FaultPlan f;
    f.segments = 3;
    f.segmentPauseMs = 60;
    server.setFaults(f);
    const ExchangeResult r = RunExchange(session, ORDER_VERSION);
    EXPECT_TRUE(r.ok());
    // Three segments have two pauses of 60 ms between them, 120 ms in all; the bound leaves 10 ms
    // for timer tolerance.
    EXPECT_GE(r.seconds, 0.11);
    EXPECT_EQ(Text(r), SimulatedSensor::DefaultVersionText());
}

TEST_F(LinkTcpTest, unaskedBytesAreDroppedAndLaterAnswersStayAligned) {
    ASSERT_TRUE(RunExchange(session, ORDER_VERSION).ok()) << "the sensor has taken the connection";
    for (std::size_t flood : {std::size_t{100}, std::size_t{10000}, std::size_t{2000000}}) {
        // The counter runs on from one flood to the next, so each round measures from its own
        // starting value.
        const quint64 dropped0 = session.droppedBytes();
        server.sendUnasked(flood);
        // The wait ends as soon as the count is reached or after 5 s; the exact comparison below
        // decides, and also fails on a byte too many.
        ServeUntil([&] { return session.droppedBytes() - dropped0 >= flood; }, 5.0);
        EXPECT_EQ(session.droppedBytes() - dropped0, flood);
        const ExchangeResult r = RunExchange(session, ORDER_VERSION);
        EXPECT_TRUE(r.ok()) << flood;
        EXPECT_EQ(Text(r), SimulatedSensor::DefaultVersionText()) << flood;
    }
}

// Resident memory of this process (the simulated sensor included), in bytes.
long ResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> kb;
            // The kernel gives the value in kB: 2048 becomes 2097152 bytes.
            return kb * 1024;
        }
        // Skips the rest of the line, so that the next read starts at a key and not at a value.
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

TEST_F(LinkTcpTest, aPeerFloodingWithoutEndIsCutOffOnceWithBoundedMemory) {
    FaultPlan f;
    f.flood = true;
    server.setFaults(f);
    const ExchangeResult first = RunExchange(session, ORDER_DATA);
    ASSERT_TRUE(first.ok()) << "the flood starts after this answer: " << ExchangeStatusText(first.status);
    Serve(0.5);
    const long rss0 = ResidentBytes();
    const double cpu0 = ThreadCpuSeconds();
    long peak = rss0;
    ASSERT_TRUE(ServeUntil(
        [&] {
            // Memory is sampled each time the condition is checked, so the peak covers the time of
            // the flood and not just its end.
            peak = std::max(peak, ResidentBytes());
            return losses > 0;
        },
        8.0))
        << "the flood is cut off";
    EXPECT_TRUE(session.flooded());
    EXPECT_FALSE(session.isOpen());
    // The bound is 786432 bytes, which shows that the session went on discarding for a while
    // before it cut the peer off.
    EXPECT_GT(session.droppedBytes(), 3u * 256 * 1024);
    std::cout << "[ flood    ] " << session.droppedBytes() / 1e6 << " MB dropped, resident "
              << (peak - rss0) / 1e6 << " MB more, " << ThreadCpuSeconds() - cpu0 << " s CPU\n";
    EXPECT_LT(peak - rss0, 8L << 20) << "memory stays bounded while the flood is dropped";
    Serve(0.5);
    EXPECT_EQ(losses, 1) << "reported once";
    const ExchangeResult r = RunExchange(session, ORDER_VERSION);
    EXPECT_EQ(r.status, ExchangeStatus::NotOpen);

    // The next connection is a new start.
    server.setFaults(FaultPlan{});
    ASSERT_EQ(OpenSession(session, TcpAddress(server.tcpPort())), 0);
    EXPECT_FALSE(session.flooded());
    EXPECT_TRUE(RunExchange(session, ORDER_VERSION).ok());
}

TEST_F(LinkTcpTest, longerAnswerFailsAndTheNextAnswerStaysAligned) {
    FaultPlan f;
    f.extraBytes = 5;
    // Limits the surplus to order 9, so the version answer requested afterwards has its normal
    // length and shows whether leftover bytes got into it.
    f.onlyOrder = 9;
    server.setFaults(f);
    const ExchangeResult r = RunExchange(session, ORDER_GET_CF);
    EXPECT_EQ(r.status, ExchangeStatus::TooLong);
    // The count goes negative for a surplus: 6 bytes expected and 11 sent give -5, while the kept
    // answer stays at 6.
    EXPECT_EQ(r.missing(), -5);
    EXPECT_EQ(r.answer.size(), 6) << "never more than the answer is kept";
    Serve(0.1);
    EXPECT_EQ(Text(RunExchange(session, ORDER_VERSION)), SimulatedSensor::DefaultVersionText());
}

TEST_F(LinkTcpTest, missingAnswerFailsJustAfterTheLimitWithoutKeepingACoreBusy) {
    FaultPlan f;
    f.noAnswer = true;
    server.setFaults(f);
    const double cpu0 = ThreadCpuSeconds();
    const ExchangeResult r = RunExchange(session, ORDER_DATA, 0.3);
    EXPECT_EQ(r.status, ExchangeStatus::NoAnswer);
    EXPECT_EQ(r.missing(), 32);
    EXPECT_GE(r.seconds, 0.3);
    EXPECT_LT(r.seconds, 0.35);
    // A wait that spins would use about 0.3 s of CPU time here, ten times the bound.
    EXPECT_LT(ThreadCpuSeconds() - cpu0, 0.03) << "the wait must not keep a core busy";
}

TEST_F(LinkTcpTest, serverClosingTheConnectionIsReportedOnceAndLaterExchangesFailAtOnce) {
    FaultPlan f;
    f.closeAfter = 1;
    server.setFaults(f);
    EXPECT_TRUE(RunExchange(session, ORDER_VERSION).ok());
    EXPECT_TRUE(ServeUntil([&] { return losses > 0; }, 2.0));
    EXPECT_EQ(session.state(), SensorSession::State::Lost);

    QElapsedTimer t;
    t.start();
    const ExchangeResult r = RunExchange(session, ORDER_DATA, 0.3);
    EXPECT_EQ(r.status, ExchangeStatus::NotOpen);
    // On a session that is not open, the written field carries the error code instead of a byte
    // count.
    EXPECT_EQ(r.written, kTCP_NoConnectionEstablished);
    EXPECT_LT(t.elapsed(), 50) << "a closed connection fails at once";
    // Gives a second loss report time to arrive before the count is checked.
    Serve(0.1);
    EXPECT_EQ(losses, 1);
}

TEST_F(LinkTcpTest, theOwnersCloseEndsTheRunningExchangeAndIsNoLoss) {
    FaultPlan f;
    f.noAnswer = true;
    server.setFaults(f);
    std::vector<ExchangeStatus> ends;
    ExchangeRequest request;
    const auto frame = Frame(ORDER_DATA);
    request.frame = QByteArray(reinterpret_cast<const char*>(frame.data()), 36);
    request.answerBytes = 32;
    session.exchange(request, [&](const ExchangeResult& r) { ends.push_back(r.status); });
    Serve(0.05);
    session.close();
    // Checked right after close() with no event processing between, so the exchange's callback
    // must have run inside close().
    EXPECT_EQ(ends, std::vector<ExchangeStatus>{ExchangeStatus::Cancelled});
    Serve(0.1);
    EXPECT_EQ(ends.size(), 1u) << "one end per exchange";
    EXPECT_EQ(losses, 0);
    EXPECT_EQ(session.state(), SensorSession::State::Closed);
}

TEST_F(LinkTcpTest, aSecondExchangeWhileOneRunsIsRefusedAsBusy) {
    FaultPlan f;
    f.delayMs = 100;
    server.setFaults(f);
    std::vector<ExchangeStatus> ends;
    ExchangeRequest request;
    const auto frame = Frame(ORDER_VERSION);
    request.frame = QByteArray(reinterpret_cast<const char*>(frame.data()), 36);
    request.answerBytes = 48;
    session.exchange(request, [&](const ExchangeResult& r) { ends.push_back(r.status); });
    session.exchange(request, [&](const ExchangeResult& r) { ends.push_back(r.status); });
    ServeUntil([&] { return ends.size() == 2; }, 2.0);
    // Busy comes first although its exchange was started second: the refusal is reported while the
    // first exchange still waits for its answer, delayed by 100 ms.
    EXPECT_EQ(ends, (std::vector<ExchangeStatus>{ExchangeStatus::Busy, ExchangeStatus::Complete}));
}

struct OpenCase {
    const char* name;
    std::string host;
    int port; // -1: a port that was just closed
    int code;
};

TEST(LinkTcpOpenTest, connectFailuresEndWithTheirCode) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    // Listening briefly and closing again yields a port number on which nothing listens, so the
    // connect is refused. The 70000 in the table lies above 65535, the highest TCP port.
    const int closedPort = probe.serverPort();
    probe.close();
    for (const OpenCase& c : {OpenCase{"refused", "127.0.0.1", closedPort, kTCP_UnableToEstablishConnection},
                              OpenCase{"port 0", "127.0.0.1", 0, kTCP_InvalidParameter},
                              OpenCase{"port too big", "127.0.0.1", 70000, kTCP_InvalidParameter},
                              OpenCase{"no host", "", 10001, kTCP_InvalidParameter}}) {
        SensorSession s;
        SensorLine a = TcpAddress(0);
        a.host = c.host;
        a.port = c.port;
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(OpenSession(s, a), c.code) << c.name;
        EXPECT_LT(t.elapsed(), 1000) << c.name;
        EXPECT_FALSE(s.isOpen());
        EXPECT_EQ(RunExchange(s, ORDER_VERSION).status, ExchangeStatus::NotOpen);
    }
}

// A listener whose accept queue is full: the kernel drops further connection requests, so a
// connect neither succeeds nor is refused.
TEST(LinkTcpOpenTest, connectThatGetsNoAnswerEndsWithTimeOutErrorAtItsLimit) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t len = sizeof addr;
    // The address was bound with port 0, so the number the kernel chose has to be asked for.
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);

    // Keeps the sessions alive, since those that did connect must go on occupying the accept
    // queue.
    std::vector<std::unique_ptr<SensorSession>> filling;
    int result = 0;
    QElapsedTimer t;
    t.start();
    // How many connections fit in the queue is up to the kernel, so the loop opens more until one
    // fails. Eight attempts of 300 ms take at most about 2.4 s, within the 5 s checked below.
    for (int i = 0; i < 8 && result == 0; ++i) {
        filling.push_back(std::make_unique<SensorSession>());
        result = OpenSession(*filling.back(), TcpAddress(static_cast<uint16_t>(port)), 300);
    }
    EXPECT_EQ(result, kTCP_TimeOutErr);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_STREQ(TCPErrorText(result), "TimeOutError ");
    close(listener);
}

} // namespace
