// The link over TCP against the simulated sensor on loopback.
#include "link/codec.h"
#include "link/errortexts.h"
#include "link/transactions.h"
#include "link/transport.h"
#include "linktestsupport.h"
#include "rte/core/fileutil.h"
#include "rte/eventloop.h"
#include "rte/tcpclient.h"
#include "sim/simserver.h"

#include <gtest/gtest.h>

#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

std::string ReadBufText(std::size_t n) {
    return std::string(reinterpret_cast<char*>(linkBuffers.szReadBuf), n);
}

class LinkTcpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLink();
        std::string error;
        SimServerOptions options;
        options.tcp = true;
        options.tcpPort = 0;
        ASSERT_TRUE(server.start(options, error)) << error;
        Connect(server.tcpPort());
    }
    void TearDown() override { ShutdownLink(); }

    static void Connect(uint16_t port) {
        linkSettings.comprotocol = PROTOCOL_TCPIP;
        std::strcpy(linkSettings.ipBuf, "127.0.0.1");
        linkSettings.portNum = port;
        InitTCP_IP();
    }

    // One exchange as the transactions run it; returns its duration in seconds.
    static double Exchange(uint16_t order, int length, double limit = 3.0) {
        linkData.order = order;
        FillTxBuf(order, 0);
        const double t0 = Timer();
        SendAndAwait(length, limit, 2000, true);
        return Timer() - t0;
    }

    SimulatedSensor sensor;
    SimServer server{sensor};
    RecordingResponder popups;
};

TEST_F(LinkTcpTest, everyOrderIsAnsweredWithItsLength) {
    ASSERT_EQ(linkTransport.tcpcon, 1);
    struct Case {
        uint16_t order;
        int length;
    };
    for (Case c : {Case{7, 48}, Case{3, 404}, Case{4, 404}, Case{5, 32}, Case{19, 32}, Case{9, 6}}) {
        Exchange(c.order, c.length);
        EXPECT_EQ(linkExchange.bytesToRead, 0) << "order " << c.order;
    }
    Exchange(7, 48);
    EXPECT_EQ(ReadBufText(48), SimulatedSensor::DefaultVersionText());
    EXPECT_TRUE(popups.popups.empty());
}

TEST_F(LinkTcpTest, storedParametersRowsAndFactorsAreKept) {
    for (std::size_t i = 0; i < kImageWords; ++i)
        linkData.pp[i] = static_cast<uint16_t>(3 * i + 7);
    Exchange(1, 0);
    for (uint16_t row = 0; row < kTeachRows; ++row) {
        FillTxBuf(2, row);
        SendAndAwait(0, 0, 2000, true);
        ASSERT_EQ(linkExchange.nBytesW, 36);
    }
    Exchange(6, 0);
    calibFactors = {1100, 1000, 900};
    Exchange(8, 0);
    const std::vector<uint16_t> sent(linkData.pp, linkData.pp + kImageWords);

    for (uint16_t order : {3, 4}) {
        std::memset(linkData.pp, 0, sizeof linkData.pp);
        Exchange(order, 404);
        ASSERT_EQ(linkExchange.bytesToRead, 0);
        GetRxBufPara();
        EXPECT_EQ(std::vector<uint16_t>(linkData.pp, linkData.pp + kImageWords), sent) << "order " << order;
    }
    Exchange(9, 6);
    ASSERT_EQ(linkExchange.bytesToRead, 0);
    EXPECT_EQ(DecodeWord(linkBuffers.szReadBuf, 0), 1100);
    EXPECT_EQ(DecodeWord(linkBuffers.szReadBuf, 2), 900);
}

TEST_F(LinkTcpTest, answerInThreeSegmentsIsAssembledInOrder) {
    FaultPlan f;
    f.segments = 3;
    f.segmentPauseMs = 60;
    server.setFaults(f);
    for (std::size_t i = 0; i < 16; ++i)
        linkData.pp[i] = static_cast<uint16_t>(900 + i);
    Exchange(1, 0);
    const double seconds = Exchange(3, 404);
    EXPECT_EQ(linkExchange.bytesToRead, 0);
    EXPECT_GE(seconds, 0.11);
    GetRxBufPara();
    const ImageWords ram = sensor.ram();
    EXPECT_TRUE(std::equal(ram.begin(), ram.end(), linkData.pp));
    EXPECT_EQ(linkData.pp[0], 900);
}

TEST_F(LinkTcpTest, unaskedBytesAreDiscardedAndLaterAnswersStayAligned) {
    for (std::size_t flood : {std::size_t{100}, std::size_t{10000}}) {
        server.sendUnasked(flood);
        DelayWithEvents(0.3);
        Exchange(7, 48);
        EXPECT_EQ(linkExchange.bytesToRead, 0) << flood;
        EXPECT_EQ(ReadBufText(48), SimulatedSensor::DefaultVersionText()) << flood;
    }
}

TEST_F(LinkTcpTest, longerAnswerFailsAndTheNextAnswerStaysAligned) {
    FaultPlan f;
    f.extraBytes = 5;
    f.onlyOrder = 9;
    server.setFaults(f);
    Exchange(9, 6);
    EXPECT_EQ(linkExchange.bytesToRead, -5);
    DelayWithEvents(0.1);
    Exchange(7, 48);
    EXPECT_EQ(ReadBufText(48), SimulatedSensor::DefaultVersionText());
}

TEST_F(LinkTcpTest, missingAnswerFailsJustAfterTheLimit) {
    FaultPlan f;
    f.noAnswer = true;
    server.setFaults(f);
    const double cpu0 = ThreadCpuSeconds();
    const double seconds = Exchange(5, 32, 0.3);
    EXPECT_EQ(linkExchange.bytesToRead, 32);
    EXPECT_GT(seconds, 0.3);
    EXPECT_LT(seconds, 0.6);
    EXPECT_LT(ThreadCpuSeconds() - cpu0, 0.1) << "the wait must not keep a core busy";
}

TEST_F(LinkTcpTest, serverClosingTheConnectionIsReportedOnceAndLaterExchangesFail) {
    FaultPlan f;
    f.closeAfter = 1;
    server.setFaults(f);
    Exchange(7, 48);
    EXPECT_EQ(linkExchange.bytesToRead, 0);
    EXPECT_TRUE(WaitFor([] { return linkTransport.tcpcon == 0; }, 2.0));
    EXPECT_EQ(linkTransport.g_hconversation, 0u);
    ASSERT_EQ(popups.popups.size(), 1u);
    EXPECT_EQ(popups.popups[0].title, "TCP Client");
    EXPECT_EQ(popups.popups[0].text, "Server has closed connection!");

    const double seconds = Exchange(5, 32, 0.3);
    EXPECT_LT(linkExchange.nBytesW, 0);
    EXPECT_EQ(linkExchange.bytesToRead, 32);
    EXPECT_LT(seconds, 0.05) << "a closed connection fails at once";
    StatusTexts().clear();
    ReportLinkClosed();
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{"INTERFACE CLOSED"});
    EXPECT_EQ(popups.popups.size(), 1u);
}

TEST_F(LinkTcpTest, attentionPopupBeforeAnyVersionWasReadHasATitle) {
    linkData.version[0] = '\0';
    ReportTimeout();
    ASSERT_EQ(popups.popups.size(), 1u);
    EXPECT_EQ(popups.popups[0].title, "ATTENTION!");
    EXPECT_EQ(popups.popups[0].text, InfoTimeoutVer);
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{"TIMEOUT"});
}

TEST_F(LinkTcpTest, ownDisconnectRaisesNoPopup) {
    ShutdownLink();
    EXPECT_EQ(linkTransport.tcpcon, 0);
    DelayWithEvents(0.1);
    EXPECT_TRUE(popups.popups.empty());
}

TEST_F(LinkTcpTest, connectToClosedPortFailsAtOnceWithPopup) {
    ShutdownLink();
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const uint16_t closedPort = probe.serverPort();
    probe.close();

    const double t0 = Timer();
    Connect(closedPort);
    EXPECT_LT(Timer() - t0, 5.0);
    EXPECT_EQ(linkTransport.ret, kTCP_UnableToEstablishConnection);
    EXPECT_EQ(linkTransport.tcpcon, 0);
    ASSERT_EQ(popups.popups.size(), 1u);
    EXPECT_EQ(popups.popups[0].title, "TCP Client");
    EXPECT_EQ(popups.popups[0].text, "UnableToEstablishConnection");
}

TEST_F(LinkTcpTest, invalidPortNumberIsRefusedWithoutTraffic) {
    ShutdownLink();
    Connect(0);
    EXPECT_EQ(linkTransport.ret, kTCP_InvalidParameter);
    ASSERT_EQ(popups.popups.size(), 1u);
    EXPECT_EQ(popups.popups[0].text, "InvalidParameter");
}

// A listener whose accept queue is full: the kernel drops further connection requests, so a
// connect neither succeeds nor is refused.
TEST(TcpClientTest, connectThatGetsNoAnswerEndsWithTimeOutError) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const unsigned port = ntohs(addr.sin_port);

    std::vector<unsigned> filling;
    int result = 0;
    const double t0 = Timer();
    for (int i = 0; i < 8 && result == 0; ++i) {
        unsigned handle = 0;
        result = ConnectToTCPServer(handle, port, "127.0.0.1", nullptr, nullptr, 300);
        if (result == 0) filling.push_back(handle);
    }
    EXPECT_EQ(result, kTCP_TimeOutErr);
    EXPECT_LT(Timer() - t0, 5.0);
    EXPECT_STREQ(TCPErrorText(result), "TimeOutError ");
    for (unsigned h : filling)
        DisconnectFromTCPServer(h);
    close(listener);
}

TEST(TcpClientTest, callsOnUnknownConversationsFail) {
    char buf[4] = {};
    EXPECT_LT(ClientTCPWrite(12345, buf, 4, 100), 0);
    EXPECT_LT(ClientTCPRead(12345, buf, 4, 100), 0);
    EXPECT_LT(DisconnectFromTCPServer(12345), 0);
}

} // namespace
