// SPDX-License-Identifier: Apache-2.0
// The program's one sensor link: opening its line from the link settings, the blocking
// send-and-await step on the program's session, and how a failed open, a time-out and a lost line
// are reported (status display and popups).
#include "common/core/linkstate.h"
#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "common/core/transport.h"
#include "link/codec.h"
#include "link/linkerrors.h"
#include "rte/core/comports.h"
#include "rte/core/eventloop.h"
#include "rte/core/fileutil.h"
#include "sim/simserver.h"
#include "tests/link/linktestsupport.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTemporaryDir>

#include <cstring>
#include <fstream>

namespace {

// Runs the link code against a simulated sensor in the same process. Tests set up a line, run
// blocking exchanges, and read the outcome from Program(), the status texts and the recorded
// popups.
class ProgramLinkTest : public ::testing::Test {
protected:
    // The project directory is where comports.ini is looked up, so each test sees only the port
    // table it writes itself.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SetProjectDirOverride(dir.path().toStdString());
    }
    // Runs before the members are destroyed, so the line is closed while the program and the
    // server still exist.
    void TearDown() override {
        ShutdownLink();
        SetProjectDirOverride("");
    }

    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

    // Port 0 lets the system pick a free port, which tcpPort() then tells. A failed ASSERT in here
    // leaves only this helper; the test itself goes on.
    void StartTcp() {
        SimServerOptions options;
        options.tcp = true;
        options.tcpPort = 0;
        std::string error;
        ASSERT_TRUE(server.start(options, error)) << error;
        Connect(server.tcpPort());
        ASSERT_FALSE(LinkClosed());
    }

    // Works on whichever program is current, so the same helper also connects the second program
    // of the two-program test.
    static void Connect(int port) {
        Program().linkSettings.comprotocol = PROTOCOL_TCPIP;
        std::strcpy(Program().linkSettings.ipBuf, "127.0.0.1");
        Program().linkSettings.portNum = port;
        InitTCP_IP();
    }

    // One exchange as the transactions run it; returns its duration in seconds.
    static double Exchange(uint16_t order, int length, double limit = 3.0) {
        Program().linkData.order = order;
        Program().FillTxBuf(order, 0);
        const double t0 = Timer();
        SendAndAwait(length, limit, 2000, true);
        return Timer() - t0;
    }

    // The order matters: server refers to sensor and so must come after it, and program, declared
    // first, is destroyed last.
    LinkTestProgram program;
    QTemporaryDir dir;
    SimulatedSensor sensor;
    SimServer server{sensor};
    RecordingResponder popups;
};

TEST_F(ProgramLinkTest, exchangesFillTheReceiveBufferAndSayWhatIsMissing) {
    StartTcp();
    Exchange(ORDER_VERSION, 48);
    // bytesToRead is what is still missing of the awaited length, so 0 means a complete answer;
    // nBytesW is the number of bytes written.
    EXPECT_EQ(Program().linkExchange.bytesToRead, 0);
    EXPECT_EQ(Program().linkExchange.nBytesW, 36);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Program().linkBuffers.szReadBuf), 48),
              SimulatedSensor::DefaultVersionText());

    FaultPlan f;
    // 11 bytes come where 6 were awaited, and 6 - 11 = -5: a negative rest tells of surplus bytes.
    f.extraBytes = 5;
    server.setFaults(f);
    Exchange(ORDER_GET_CF, 6);
    EXPECT_EQ(Program().linkExchange.bytesToRead, -5);

    f = FaultPlan{};
    f.noAnswer = true;
    server.setFaults(f);
    // With no answer the step uses up its whole limit and leaves all 32 bytes missing. It raises
    // no popup; reporting is a separate step, such as ReportTimeout.
    const double seconds = Exchange(ORDER_DATA, 32, 0.3);
    EXPECT_EQ(Program().linkExchange.bytesToRead, 32);
    EXPECT_GT(seconds, 0.3);
    EXPECT_LT(seconds, 0.4);
    EXPECT_TRUE(popups.popups.empty());
}

// Two programs in one process: each has its own line, buffers and outcomes, so the second one's
// exchanges and its closed line leave the first one's answer and line as they were.
TEST_F(ProgramLinkTest, twoProgramsInOneProcessKeepTheirOwnLines) {
    StartTcp();
    Exchange(ORDER_VERSION, 48);
    // A version text of its own makes it visible which sensor an answer came from.
    SimulatedSensor otherSensor({}, "Second sensor");
    SimServer otherServer{otherSensor};
    SimServerOptions options;
    options.tcp = true;
    options.tcpPort = 0;
    std::string error;
    ASSERT_TRUE(otherServer.start(options, error)) << error;
    const auto answer = [](const ProgramState& p) {
        return std::string(reinterpret_cast<const char*>(p.linkBuffers.szReadBuf), 48);
    };
    {
        // While it lives, second is the program that Program() and the link functions work on; the
        // end of the block makes the first one current again.
        LinkTestProgram second;
        Connect(otherServer.tcpPort());
        Exchange(ORDER_VERSION, 48);
        EXPECT_EQ(second.state.linkExchange.bytesToRead, 0);
        EXPECT_EQ(answer(second.state), otherSensor.versionText());
        ShutdownLink();
        EXPECT_TRUE(LinkClosed());
        // An exchange on the closed line changes the outcome of the second program only; the first
        // one's rest must still be 0 below.
        Exchange(ORDER_DATA, 32, 0.3);
        EXPECT_EQ(second.state.linkExchange.bytesToRead, 32);
    }
    EXPECT_EQ(answer(program.state), SimulatedSensor::DefaultVersionText());
    EXPECT_EQ(program.state.linkExchange.bytesToRead, 0);
    EXPECT_FALSE(LinkClosed()) << "the first program's line is still open";
    // Shows that the first line still carries data, not just that it counts as open.
    Exchange(ORDER_DATA, 32);
    EXPECT_EQ(program.state.linkExchange.bytesToRead, 0);
    EXPECT_TRUE(popups.popups.empty());
}

TEST_F(ProgramLinkTest, serverClosingTheConnectionIsReportedOnce) {
    StartTcp();
    FaultPlan f;
    // The server answers once and then closes, so the first exchange is still complete and the
    // loss is noticed only afterwards, while events are processed.
    f.closeAfter = 1;
    server.setFaults(f);
    Exchange(ORDER_VERSION, 48);
    EXPECT_EQ(Program().linkExchange.bytesToRead, 0);
    EXPECT_TRUE(WaitFor([] { return LinkClosed(); }, 2.0));
    // Gives a second popup time to appear, so that the count of one really means reported once.
    DelayWithEvents(0.1);
    ASSERT_EQ(popups.popups.size(), 1u);
    EXPECT_EQ(popups.popups[0].title, "TCP Client");
    EXPECT_EQ(popups.popups[0].text, "Server has closed connection!");
    EXPECT_EQ(StatusTexts().back(), "INTERFACE CLOSED");

    // The failed write shows as a negative nBytesW, and bytesToRead is still set to the full 32,
    // so a caller checking only the rest sees a failure too. The 0.3 s limit is not waited out.
    const double seconds = Exchange(ORDER_DATA, 32, 0.3);
    EXPECT_LT(Program().linkExchange.nBytesW, 0);
    EXPECT_EQ(Program().linkExchange.bytesToRead, 32);
    EXPECT_LT(seconds, 0.05) << "a closed connection fails at once";
    // Emptied so that the comparison shows only what ReportLinkClosed adds: the status text again,
    // but no further popup.
    StatusTexts().clear();
    ReportLinkClosed();
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{"INTERFACE CLOSED"});
    EXPECT_EQ(popups.popups.size(), 1u);
}

TEST_F(ProgramLinkTest, aSensorFloodingTheConnectionIsCutOffAndReportedOnce) {
    StartTcp();
    FaultPlan f;
    f.flood = true;
    server.setFaults(f);
    Exchange(ORDER_DATA, 32);
    EXPECT_EQ(Program().linkExchange.bytesToRead, 0) << "the flood starts after this answer";
    // No exchange is running here: the cut-off has to come from event processing alone.
    EXPECT_TRUE(WaitFor([] { return LinkClosed(); }, 8.0));
    DelayWithEvents(0.2);
    ASSERT_EQ(popups.popups.size(), 1u);
    EXPECT_EQ(popups.popups[0].title, "TCP Client");
    EXPECT_NE(popups.popups[0].text.find("nobody asked for"), std::string::npos) << popups.popups[0].text;
    EXPECT_EQ(StatusTexts().back(), "INTERFACE CLOSED");
    ReportLinkClosed();
    EXPECT_EQ(popups.popups.size(), 1u) << "reported once";
}

TEST_F(ProgramLinkTest, attentionPopupBeforeAnyVersionWasReadHasATitle) {
    StartTcp();
    // Empties the version text, as it is before a sensor has been read; the popup must have a
    // title even then.
    Program().linkData.version[0] = '\0';
    ReportTimeout();
    ASSERT_EQ(popups.popups.size(), 1u);
    EXPECT_EQ(popups.popups[0].title, "ATTENTION!");
    EXPECT_EQ(popups.popups[0].text, InfoTimeoutVer);
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{"TIMEOUT"});
}

TEST_F(ProgramLinkTest, ownDisconnectRaisesNoPopup) {
    StartTcp();
    ShutdownLink();
    EXPECT_TRUE(LinkClosed());
    // Time for a late close event, which must not be taken for the server closing the connection.
    DelayWithEvents(0.1);
    EXPECT_TRUE(popups.popups.empty());
}

TEST_F(ProgramLinkTest, failedConnectsShowTheirTextInATcpClientPopup) {
    // Listening briefly and closing again yields a port number on which nobody answers.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int closedPort = probe.serverPort();
    probe.close();
    struct Case {
        int port;
        int ret;
        const char* text;
    };
    // The two failures differ in kind: the closed port is tried and refused, while port 0 is
    // turned down as a parameter.
    for (Case c : {Case{closedPort, kTCP_UnableToEstablishConnection, "UnableToEstablishConnection"},
                   Case{0, kTCP_InvalidParameter, "InvalidParameter"}}) {
        popups.popups.clear();
        const double t0 = Timer();
        Connect(c.port);
        EXPECT_LT(Timer() - t0, 5.0);
        EXPECT_EQ(Program().linkTransport.ret, c.ret);
        EXPECT_TRUE(LinkClosed());
        ASSERT_EQ(popups.popups.size(), 1u);
        EXPECT_EQ(popups.popups[0].title, "TCP Client");
        EXPECT_EQ(popups.popups[0].text, c.text);
    }
}

TEST_F(ProgramLinkTest, serialOpenFailuresShowTheirTextInTheStatusDisplayAndKeepIt) {
    constexpr int kMissingPort = 4;
    constexpr int kRegularFilePort = 5;
    std::ofstream(Path("plain.txt")) << "not a port\n";
    // Port 4 leads to a path that does not exist, port 5 to a regular file. One entry has spaces
    // around the equals sign and the other has none; both forms must be read.
    std::ofstream(Path("comports.ini")) << "# test ports\n"
                                        << kMissingPort << " = " << Path("gone") << "\n"
                                        << kRegularFilePort << "=" << Path("plain.txt") << "\n";
    EXPECT_EQ(ComPortDevice(kMissingPort), Path("gone"));
    // A port without an entry in the file falls back to its default device.
    EXPECT_EQ(ComPortDevice(1), "/dev/ttyS0");
    struct Case {
        int port;
        int ret;
        const char* text;
    };
    Program().linkSettings.comprotocol = PROTOCOL_RS232;
    // 0 and 256 lie just outside the valid numbers; the other two are valid numbers whose device
    // is missing or is no serial port.
    for (Case c :
         {Case{0, -2, "Invalid port number"}, Case{256, -2, "Invalid port number"},
          Case{kMissingPort, -6, "No serial port found"}, Case{kRegularFilePort, -7, "Cannot open port"}}) {
        StatusTexts().clear();
        Program().linkSettings.comport = static_cast<uint16_t>(c.port);
        InitRS232();
        EXPECT_EQ(Program().linkTransport.ret, c.ret) << c.port;
        EXPECT_EQ(StatusTexts(), std::vector<std::string>{c.text}) << c.port;

        const double seconds = Exchange(ORDER_VERSION, 48, 0.3);
        EXPECT_EQ(Program().linkExchange.bytesToRead, 48);
        EXPECT_LT(seconds, 0.05) << "nothing can answer on a port that is not open";
        // After a failed open, ReportLinkClosed repeats the reason for the failure instead of
        // "INTERFACE CLOSED", so the user keeps seeing it.
        StatusTexts().clear();
        ReportLinkClosed();
        EXPECT_EQ(StatusTexts(), std::vector<std::string>{c.text});
    }
    // Serial open failures appear in the status display only, unlike failed TCP connects, which
    // raise a popup.
    EXPECT_TRUE(popups.popups.empty());
}

} // namespace
