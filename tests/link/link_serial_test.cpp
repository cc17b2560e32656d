// The link over RS-232: the simulated sensor on a pseudo-terminal that a COM port number reaches
// through comports.ini in a temporary program directory.
#include "link/codec.h"
#include "link/transport.h"
#include "linktestsupport.h"
#include "rte/core/fileutil.h"
#include "rte/eventloop.h"
#include "rte/rs232.h"
#include "sim/simserver.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace {

constexpr int kSimPort = 3;
constexpr int kMissingPort = 4;
constexpr int kRegularFilePort = 5;

class LinkSerialTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLink();
        ASSERT_TRUE(dir.isValid());
        SetProjectDirOverride(dir.path().toStdString());
        std::ofstream(Path("plain.txt")) << "not a port\n";
        std::ofstream(Path("comports.ini")) << "# test ports\n"
                                            << kSimPort << "=" << Path("ttySIM") << "\n"
                                            << kMissingPort << " = " << Path("gone") << "\n"
                                            << kRegularFilePort << "=" << Path("plain.txt") << "\n";
    }
    void TearDown() override {
        ShutdownLink();
        SetProjectDirOverride("");
    }

    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

    void StartSim(int baud) {
        SimServerOptions options;
        options.ptyPath = Path("ttySIM");
        options.baud = baud;
        std::string error;
        ASSERT_TRUE(server.start(options, error)) << error;
        linkSettings.comport = kSimPort;
        InitRS232();
        ASSERT_EQ(linkTransport.ret, 0);
    }

    static void Send(uint16_t order, uint16_t index = 0) {
        FillTxBuf(order, index);
        SendAndAwait(0, 0, 2000, true);
        ASSERT_EQ(linkExchange.nBytesW, 36);
    }

    // One exchange as the transactions run it (queues flushed first); returns seconds.
    static double Exchange(uint16_t order, int length, double limit = 3.0, bool events = true) {
        FlushInQ(linkSettings.comport);
        FlushOutQ(linkSettings.comport);
        FillTxBuf(order, 0);
        const double t0 = Timer();
        SendAndAwait(length, limit, 2000, events);
        return Timer() - t0;
    }

    QTemporaryDir dir;
    SimulatedSensor sensor;
    SimServer server{sensor};
    RecordingResponder popups;
};

TEST_F(LinkSerialTest, everyOrderIsAnsweredAtLineRateAndStoresAreKept) {
    StartSim(19200);
    // Sent back to back as a parameter send does; the sender then waits while the line drains
    // (flushing the output queue earlier would drop frames still on their way).
    for (std::size_t i = 0; i < kImageWords; ++i)
        linkData.pp[i] = static_cast<uint16_t>(5 * i + 1);
    calibFactors = {1010, 1020, 1030};
    Send(1);
    for (uint16_t row = 0; row < kTeachRows; ++row)
        Send(2, row);
    Send(6);
    Send(8);
    DelayWithEvents(0.1);
    const std::vector<uint16_t> sent(linkData.pp, linkData.pp + kImageWords);

    struct Case {
        uint16_t order;
        int length;
        bool events;
    };
    for (Case c : {Case{7, 48, false}, Case{3, 404, true}, Case{4, 404, true}, Case{9, 6, true}}) {
        Exchange(c.order, c.length, 3.0, c.events);
        EXPECT_EQ(linkExchange.bytesToRead, 0) << "order " << c.order;
    }
    EXPECT_EQ(DecodeWord(linkBuffers.szReadBuf, 1), 1020);
    Exchange(4, 404);
    GetRxBufPara();
    EXPECT_EQ(std::vector<uint16_t>(linkData.pp, linkData.pp + kImageWords), sent);

    // 36 + 32 bytes of 10 bits at 19200 baud take 35.4 ms on the wire; then the line is watched 2 ms
    // more for bytes behind the answer.
    const double seconds = Exchange(5, 32);
    EXPECT_EQ(linkExchange.bytesToRead, 0);
    EXPECT_GT(seconds, 0.0354 * 0.99);
    EXPECT_LT(seconds, 0.0354 * 1.3 + 0.002);
}

TEST_F(LinkSerialTest, oneByteTooManyFailsWithMinusOne) {
    StartSim(0);
    FaultPlan f;
    f.extraBytes = 1;
    server.setFaults(f);
    Exchange(5, 32);
    EXPECT_EQ(linkExchange.bytesToRead, -1);
}

TEST_F(LinkSerialTest, shortAnswerFailsAfterTheLimit) {
    StartSim(0);
    FaultPlan f;
    f.shortBy = 1;
    server.setFaults(f);
    const double seconds = Exchange(5, 32, 0.3);
    EXPECT_EQ(linkExchange.bytesToRead, 1);
    EXPECT_GT(seconds, 0.3);
}

TEST_F(LinkSerialTest, floodOfUnaskedBytesNeverOverrunsTheReceiveBuffer) {
    StartSim(0);
    std::fill(std::begin(linkBuffers.szWriteBuf), std::end(linkBuffers.szWriteBuf), 0);
    server.sendUnasked(10000);
    DelayWithEvents(0.2);
    FillTxBuf(5, 0);
    SendAndAwait(32, 1.0, 2000, true); // without the flush of a transaction
    EXPECT_LE(linkExchange.dataSize, static_cast<int>(kLinkBufSize));
    EXPECT_LT(linkExchange.bytesToRead, 0);

    // The transactions' flush gets the line clean again once the peer stops.
    EXPECT_TRUE(WaitFor(
        [] {
            FlushInQ(linkSettings.comport);
            DelayWithEvents(0.05);
            return GetInQLen(linkSettings.comport) == 0;
        },
        10.0));
    Exchange(7, 48);
    EXPECT_EQ(linkExchange.bytesToRead, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(linkBuffers.szReadBuf), 48),
              SimulatedSensor::DefaultVersionText());
}

TEST_F(LinkSerialTest, openFailuresShowTheirTextInTheStatusDisplay) {
    struct Case {
        int port;
        int ret;
        const char* text;
    };
    for (Case c :
         {Case{0, -2, "Invalid port number"}, Case{256, -2, "Invalid port number"},
          Case{kMissingPort, -6, "No serial port found"}, Case{kRegularFilePort, -7, "Cannot open port"}}) {
        StatusTexts().clear();
        linkSettings.comport = static_cast<uint16_t>(c.port);
        InitRS232();
        EXPECT_EQ(linkTransport.ret, c.ret) << c.port;
        EXPECT_EQ(StatusTexts(), std::vector<std::string>{c.text}) << c.port;
    }
}

TEST_F(LinkSerialTest, portThatCannotBeOpenedFailsEachExchangeAtOnceAndKeepsItsError) {
    linkSettings.comport = kMissingPort;
    InitRS232();
    ASSERT_LT(linkTransport.ret, 0);
    for (bool events : {true, false}) {
        const double seconds = Exchange(7, 48, 0.3, events);
        EXPECT_EQ(linkExchange.bytesToRead, 48);
        EXPECT_LT(seconds, 0.05) << "nothing can answer on a port that is not open";
    }
    StatusTexts().clear();
    ReportLinkClosed();
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{"No serial port found"});
    EXPECT_TRUE(popups.popups.empty());
}

TEST_F(LinkSerialTest, mappedNumbersReachTheirDevices) {
    EXPECT_EQ(ComPortDevice(kSimPort), Path("ttySIM"));
    EXPECT_EQ(ComPortDevice(kMissingPort), Path("gone"));
    EXPECT_EQ(ComPortDevice(1), "/dev/ttyS0");
    EXPECT_EQ(ComPortDevice(0), "");
}

} // namespace
