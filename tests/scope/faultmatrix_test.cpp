// SPDX-License-Identifier: Apache-2.0
// The operator program against a misbehaving sensor, over loopback TCP and over a pseudo-terminal
// paced at 19200 baud: every exchange × every way a line can fail. The exchanges are the connection
// check, GET, and the polling loops of GO, the zoom view, the mean-value panel and a recording. Each
// case ends within the exchange's own wait limit (plus a small margin) with one report, loads or
// records nothing false, keeps the program idle at no CPU, and the same exchange succeeds once the
// fault is healed.
#include "common/connection.h"
#include "common/core/programstate.h"
#include "common/core/transport.h"
#include "rte/core/comports.h"
#include "rte/eventloop.h"
#include "scope/live/liveloop.h"
#include "tests/link/linktestsupport.h"
#include "tests/support/faultcases.h"
#include "tests/support/filebytes.h"
#include "tests/support/pollingguard.h"
#include "tests/support/simline.h"
#include "voruvfixture.h"

#include <QEventLoop>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

using hue3::test::Fault;
using hue3::test::PopupRecord;

enum class Transport { Tcp, Pty };
enum class Exchange { Connect, Get, Go, Zoom, MeanValue, Record };
struct MatrixCase {
    Transport transport;
    Exchange exchange;
    Fault fault;
};

constexpr int kBaud = 19200;
constexpr double kByteSeconds = 10.0 / kBaud;
// Past the limit an exchange may last one look of the wait and the report; no more.
constexpr double kMargin = 0.4;
// A recording of one value at the shortest interval: the frame, one second, the line.
constexpr int kRecordIntervalSeconds = 1;

// The line goes away: the report is the closed interface, not a time-out.
bool LosesLine(const MatrixCase& c) {
    if (c.fault == Fault::ResetMidAnswer || c.fault == Fault::HangUp) return true;
    return c.fault == Fault::ClosedMidAnswer && c.transport == Transport::Tcp;
}

uint16_t OrderOf(Exchange e) {
    switch (e) {
    case Exchange::Connect:
        return ORDER_VERSION;
    case Exchange::Get:
        return ORDER_READ_RAM;
    case Exchange::Go:
    case Exchange::Zoom:
    case Exchange::MeanValue:
        return ORDER_DATA;
    case Exchange::Record:
        return ORDER_RECORD;
    }
    return 0;
}

int AnswerBytes(Exchange e) {
    switch (e) {
    case Exchange::Connect:
        return static_cast<int>(kVersionBytes);
    case Exchange::Get:
        return static_cast<int>(kImageBytes);
    case Exchange::Go:
    case Exchange::Zoom:
    case Exchange::MeanValue:
    case Exchange::Record:
        return static_cast<int>(kDataBytes);
    }
    return 0;
}

// The program's own wait limits.
double WaitLimit(const MatrixCase& c) {
    if (c.exchange == Exchange::Connect) return c.transport == Transport::Tcp ? 5.0 : 2.0;
    return 3.0;
}

// Request and answer on the line; nothing on TCP.
double LineSeconds(const MatrixCase& c) {
    return c.transport == Transport::Pty ? (kFrameBytes + AnswerBytes(c.exchange)) * kByteSeconds : 0.0;
}

// What the exchange takes beyond its answer when all goes well.
double RunSeconds(Exchange e) {
    return e == Exchange::Record ? kRecordIntervalSeconds : 0.0;
}

// The popups a run shows when all goes well: a recording warns about the file and says it was saved.
std::size_t UsualMessages(Exchange e) {
    return e == Exchange::Record ? 2u : 0u;
}

FaultPlan PlanFor(const MatrixCase& c) {
    return hue3::test::PlanFor(c.fault,
                               {OrderOf(c.exchange), AnswerBytes(c.exchange), WaitLimit(c), LineSeconds(c)});
}

std::string LineAndExchange(Transport t, Exchange e) {
    static const char* const transports[] = {"Tcp", "Pty"};
    static const char* const exchanges[] = {"Connect", "Get", "Go", "Zoom", "MeanValue", "Record"};
    return std::string(transports[static_cast<int>(t)]) + "_" + exchanges[static_cast<int>(e)];
}

std::string CaseName(const ::testing::TestParamInfo<MatrixCase>& info) {
    const MatrixCase& c = info.param;
    return LineAndExchange(c.transport, c.exchange) + "_" + hue3::test::FaultName(c.fault);
}

// A program against the simulated sensor on the transport of the case.
class FaultFixture : public VoruvTest {
protected:
    virtual Transport transport() const = 0;

    SimServerOptions serverOptions() override {
        SimServerOptions options;
        if (transport() == Transport::Tcp) {
            options.tcp = true;
            options.tcpPort = 0;
        } else {
            options.ptyPath = hue3::test::SimLinePath(dir);
            options.baud = kBaud;
        }
        return options;
    }
    ProgramOptions startOptions() override {
        if (transport() == Transport::Tcp) return VoruvTest::startOptions();
        SetComPortDevice(1, hue3::test::SimLinePath(dir));
        ProgramOptions o;
        o.serialPort = 1;
        return o;
    }
    void SetUp() override {
        VoruvTest::SetUp();
        ASSERT_EQ(text(PANEL_STATUS), Version()) << "the program starts connected";
        popups.clear();
        sensor.clearReceived();
    }
    void TearDown() override {
        Program().linkHooks.frameWritten = [](uint16_t, uint16_t) {};
        VoruvTest::TearDown();
        SetComPortDevice(1, "");
    }

    std::string Version() const { return sensor.versionText().substr(0, kVersionBytes); }

    // Clears the faults; a line that went away (or fell silent) comes back and the user connects
    // again.
    void heal(bool lineRestarts = false) {
        server.setFaults(FaultPlan{});
        if (lineRestarts && transport() == Transport::Pty) server.hangUp();
        if (!LinkClosed() && !lineRestarts) return;
        if (transport() == Transport::Pty) {
            std::string error;
            ASSERT_TRUE(server.replug(error)) << error;
        }
        TryToConnect();
        ASSERT_EQ(text(PANEL_STATUS), Version()) << "connecting again after the line came back";
        popups.clear();
        sensor.clearReceived();
    }

    // The program waiting for the user: its event loop and nothing else.
    static void IdleFor(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // CPU the program's thread uses while it waits, as a share of a core.
    static double CpuShare(double cpuSeconds, double wallSeconds) {
        return wallSeconds > 0 ? cpuSeconds / wallSeconds : 0.0;
    }
};

// One frame is enough: GO is stopped at its first frame as the user would; the frames shown are
// counted.
class FirstFrameStop {
public:
    static void install() {
        original = Program().transactionHooks.showDataFrame;
        framesShown = 0;
        Program().transactionHooks.showDataFrame = [] {
            original();
            if (++framesShown == 1) CBF_ButtonStop(panels.panel, PANEL_BUTTONSTOP, EVENT_COMMIT);
        };
    }
    static void remove() { Program().transactionHooks.showDataFrame = original; }

    static inline int framesShown = 0;

private:
    static inline void (*original)() = nullptr;
};

// Runs each exchange as the user starts it.
class ExchangeFixture : public FaultFixture {
protected:
    virtual Exchange exchange() const = 0;

    void SetUp() override {
        FaultFixture::SetUp();
        FirstFrameStop::install();
        if (exchange() == Exchange::Record) press(PANEL_BUTTONOPENRECORDER);
    }
    void TearDown() override {
        FirstFrameStop::remove();
        FaultFixture::TearDown();
    }

    // Runs the exchange as the user starts it; true when it delivered what the sensor holds.
    bool run(Exchange e) {
        switch (e) {
        case Exchange::Connect:
            TryToConnect();
            return text(PANEL_STATUS) == Version();
        case Exchange::Get: {
            const int power = sensor.ram()[0] == 100 ? 101 : 100;
            enter(PANEL_POWER, power);
            press(PANEL_BUTTONGET);
            return value(PANEL_POWER) == sensor.ram()[0];
        }
        case Exchange::Go:
            framesShown = 0;
            press(PANEL_BUTTONGO);
            return framesShown == 1;
        case Exchange::Zoom:
            return zoom();
        case Exchange::MeanValue:
            framesShown = 0;
            press(PANEL_BUTTONTEACHMEANVAL);
            EXPECT_TRUE(PanelWindow(panels.teachp)->isVisible()) << "the mean-value panel stays open";
            return framesShown == 1;
        case Exchange::Record:
            return record();
        }
        return false;
    }

    // The zoom view until its first frame, then a left click on the zoom graph stops it.
    bool zoom() {
        frameVars = FrameVars{};
        QWidget* graph = widget(panels.panel, PANEL_GRAPHDATA2);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (frameVars.dataINT == 0) return;
            watch.stop();
            QTest::mouseClick(graph, Qt::LeftButton, {}, graph->rect().center());
        });
        watch.start(5);
        press(PANEL_BUTTONZOOM);
        return frameVars.dataINT != 0;
    }

    // One value recorded into a new file; true when the file holds the header and that value's line.
    bool record() {
        const std::string file = dir.filePath(QString("record-%1.dat").arg(++recordings)).toStdString();
        popups.queueFile(VAL_NEW_FILE_SELECTED, file);
        press(RECP_BUTTONSELRECFILE, panels.recp);
        enter(RECP_EDITINTERVAL, kRecordIntervalSeconds, panels.recp);
        enter(RECP_EDITRECVAL, 1, panels.recp);
        popups.queueConfirm(1);
        press(RECP_BUTTONSTARTRECORD, panels.recp);
        EXPECT_EQ(shell.recorderRun, 0) << "the recording has ended";
        const auto lines = hue3::test::CrLfLines(file);
        EXPECT_GE(lines.size(), 1u) << "the header stays";
        EXPECT_LE(lines.size(), 2u);
        return lines.size() == 2;
    }

    // The loss popup of the line ("Server has closed connection!" over TCP), then the exchange's own
    // time-out report.
    void ExpectLossThenTimeoutReport(const MatrixCase& c) {
        std::vector<PopupRecord> messages;
        for (const PopupRecord& p : popups.popups())
            if (p.kind == PopupRecord::Message) messages.push_back(p);
        const auto loss = std::find_if(messages.begin(), messages.end(), [&](const PopupRecord& p) {
            return p.title == (c.transport == Transport::Tcp ? "TCP Client" : "RS-232");
        });
        ASSERT_NE(loss, messages.end()) << "the loss has a popup of its own";
        if (c.transport == Transport::Tcp) {
            EXPECT_EQ(loss->text, "Server has closed connection!");
        }
        if (c.exchange == Exchange::Connect) return;
        const auto attention =
            std::find_if(loss, messages.end(), [](const PopupRecord& p) { return p.text == InfoTimeoutVer; });
        ASSERT_NE(attention, messages.end()) << "the time-out report follows the loss";
        EXPECT_EQ(attention->title, Version());
    }

    int recordings = 0;
    int& framesShown = FirstFrameStop::framesShown;
};

class FaultMatrixTest : public ExchangeFixture, public ::testing::WithParamInterface<MatrixCase> {
protected:
    Transport transport() const override { return GetParam().transport; }
    Exchange exchange() const override { return GetParam().exchange; }
};

TEST_P(FaultMatrixTest, endsInItsLimitWithOneReportAndWorksAgainOnceHealed) {
    const MatrixCase& c = GetParam();
    const double limit = WaitLimit(c);
    server.setFaults(PlanFor(c));

    // The window's own timer, to see that it is served while the exchange waits.
    double lastTick = Timer();
    double longestGap = 0.0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double now = Timer();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    ticker.start(50);

    const double cpu0 = ThreadCpuSeconds();
    const double t0 = Timer();
    const bool delivered = run(c.exchange);
    const double elapsed = Timer() - t0;
    const double cpu = ThreadCpuSeconds() - cpu0;
    ticker.stop();

    const bool stream =
        c.exchange == Exchange::Go || c.exchange == Exchange::Zoom || c.exchange == Exchange::MeanValue;
    const bool either = stream && hue3::test::EitherInStream(c.fault);
    const bool delivers = either   ? delivered
                          : stream ? hue3::test::TakenInStream(c.fault)
                                   : hue3::test::Delivers(c.fault);
    EXPECT_EQ(delivered, delivers);
    EXPECT_LT(elapsed, limit + LineSeconds(c) + RunSeconds(c.exchange) + kMargin)
        << "the exchange outlived its wait limit";
    EXPECT_EQ(Program().transactionState.poll, 0) << "no polling loop runs on after the exchange";
    // Only the serial version wait keeps the window waiting (for up to its 2 s).
    if (!(c.exchange == Exchange::Connect && c.transport == Transport::Pty)) {
        EXPECT_LT(longestGap, 0.5) << "the window was not served while the exchange waited";
    }
    // A loss noticed from the event loop is reported there, and the panels draw what the run left.
    DelayWithEvents(0.2);
    if (!delivers) {
        // A line that went away fails the exchange as a silent sensor does.
        EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
        if (LosesLine(c)) {
            EXPECT_TRUE(LinkClosed());
        }
        // The connection check reports on the interface panel only; a line that went away says so in
        // a popup of its own first.
        const std::size_t reports = (c.exchange == Exchange::Connect ? 0u : 1u) + (LosesLine(c) ? 1u : 0u);
        EXPECT_EQ(popups.count(PopupRecord::Message), UsualMessages(c.exchange) + reports);
        if (LosesLine(c)) ExpectLossThenTimeoutReport(c);
    }

    // Idle after the fault, in the program's own event loop: no core kept busy by a dead line.
    const double idleCpu0 = ThreadCpuSeconds();
    IdleFor(500);
    const double idleShare = CpuShare(ThreadCpuSeconds() - idleCpu0, 0.5);
    std::cout << "[ cpu      ] " << CaseName({c, 0}) << ": " << elapsed << " s, "
              << 100.0 * CpuShare(cpu, elapsed) << " % of a core during, " << 100.0 * idleShare
              << " % idle after\n";
    // A wait of any length must not keep a core busy; a short failed exchange costs what its report
    // and the panels' redraw cost, which the idle figure shows is over once it is done.
    if (elapsed > 1.0) {
        EXPECT_LT(CpuShare(cpu, elapsed), 0.05);
    }
    EXPECT_LT(idleShare, 0.05);

    // What a trickling or late sensor still sends after the exchange gave up is not the next answer.
    DelayWithEvents(hue3::test::StillSendingSeconds(c.fault, limit));
    heal(PlanFor(c).closeAfter > 0);
    EXPECT_TRUE(run(c.exchange)) << "the exchange works again once the fault is healed";
}

std::vector<MatrixCase> AllCases() {
    std::vector<MatrixCase> cases;
    for (Transport t : {Transport::Tcp, Transport::Pty})
        for (Exchange e : {Exchange::Connect, Exchange::Get, Exchange::Go, Exchange::Zoom,
                           Exchange::MeanValue, Exchange::Record})
            for (Fault f : hue3::test::AllFaults())
                cases.push_back({t, e, f});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Matrix, FaultMatrixTest, ::testing::ValuesIn(AllCases()), CaseName);

// ---------------------------------------------------------------------------------------------
// An exchange on a line that is not open, closed by the program or gone while the program waited:
// nothing can answer, so it fails at once with the report of a sensor that does not answer.

enum class NotOpen { ClosedByProgram, GoneWhileIdle };
struct NotOpenCase {
    Transport transport;
    Exchange exchange;
    NotOpen how;
};

class NotOpenTest : public ExchangeFixture, public ::testing::WithParamInterface<NotOpenCase> {
protected:
    Transport transport() const override { return GetParam().transport; }
    Exchange exchange() const override { return GetParam().exchange; }
};

TEST_P(NotOpenTest, failsAtOnceWithTheTimeoutReport) {
    const NotOpenCase& c = GetParam();
    if (c.how == NotOpen::ClosedByProgram) {
        ShutdownLink();
    } else {
        server.hangUp();
        ASSERT_TRUE(WaitFor([] { return LinkClosed(); }, 2.0));
        DelayWithEvents(0.2);
        ASSERT_EQ(popups.count(PopupRecord::Message), 1u) << "the loss has its popup while idle";
    }
    popups.clear();
    sensor.clearReceived();

    const double t0 = Timer();
    EXPECT_FALSE(run(c.exchange));
    const double elapsed = Timer() - t0;
    DelayWithEvents(0.2);

    EXPECT_LT(elapsed, RunSeconds(c.exchange) + kMargin);
    EXPECT_EQ(Program().transactionState.poll, 0);
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
    EXPECT_EQ(popups.count(PopupRecord::Message), UsualMessages(c.exchange) + 1u);
    const auto& all = popups.popups();
    const auto attention =
        std::find_if(all.begin(), all.end(), [](const PopupRecord& p) { return p.text == InfoTimeoutVer; });
    ASSERT_NE(attention, all.end()) << "the attention popup";
    EXPECT_EQ(attention->title, Version());
    EXPECT_TRUE(sensor.received().empty()) << "nothing reached the sensor";
}

std::vector<NotOpenCase> NotOpenCases() {
    std::vector<NotOpenCase> cases;
    for (Transport t : {Transport::Tcp, Transport::Pty})
        for (Exchange e :
             {Exchange::Get, Exchange::Go, Exchange::Zoom, Exchange::MeanValue, Exchange::Record})
            for (NotOpen how : {NotOpen::ClosedByProgram, NotOpen::GoneWhileIdle})
                cases.push_back({t, e, how});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Matrix, NotOpenTest, ::testing::ValuesIn(NotOpenCases()),
                         [](const ::testing::TestParamInfo<NotOpenCase>& info) {
                             const NotOpenCase& c = info.param;
                             return LineAndExchange(c.transport, c.exchange) +
                                    (c.how == NotOpen::ClosedByProgram ? "_Closed" : "_Gone");
                         });

// ---------------------------------------------------------------------------------------------
// Polling loops whose frames are taken at their count (no frame waits for the line to settle):
// stray bytes behind a frame, found before the next request, make that frame suspect, and the loop
// ends with its report. The bytes are sent unasked right after each frame, or they are the rest of
// a frame taken one word out of place, coming late.

struct StreamCase {
    Transport transport;
    Exchange exchange;
    bool lateTail;
};

class StrayBytesTest : public FaultFixture, public ::testing::WithParamInterface<StreamCase> {
protected:
    Transport transport() const override { return GetParam().transport; }
};

TEST_P(StrayBytesTest, strayBytesBehindAFrameEndThePollingWithItsReport) {
    const StreamCase& c = GetParam();
    server.setFaults(hue3::test::StrayBytesPlan(c.lateTail));
    // A loop that does not notice runs on: stopped here after a while, which fails the test.
    const hue3::test::PollingGuard guard(5000);
    const double t0 = Timer();
    press(c.exchange == Exchange::Go     ? PANEL_BUTTONGO
          : c.exchange == Exchange::Zoom ? PANEL_BUTTONZOOM
                                         : PANEL_BUTTONTEACHMEANVAL);
    EXPECT_LT(Timer() - t0, 1.0) << "the loop ended at the suspect frame";
    EXPECT_EQ(Program().transactionState.poll, 0);
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
    DelayWithEvents(0.2);
    EXPECT_EQ(popups.count(PopupRecord::Message), 1u) << "one report";
}

std::vector<StreamCase> StreamCases() {
    std::vector<StreamCase> cases;
    for (Transport t : {Transport::Tcp, Transport::Pty})
        for (Exchange e : {Exchange::Go, Exchange::Zoom, Exchange::MeanValue})
            for (bool lateTail : {false, true})
                cases.push_back({t, e, lateTail});
    return cases;
}

std::string StreamCaseName(const ::testing::TestParamInfo<StreamCase>& info) {
    const StreamCase& c = info.param;
    return LineAndExchange(c.transport, c.exchange) + (c.lateTail ? "_LateTail" : "_Unasked");
}

INSTANTIATE_TEST_SUITE_P(Matrix, StrayBytesTest, ::testing::ValuesIn(StreamCases()), StreamCaseName);

// ---------------------------------------------------------------------------------------------
// A parameter send that loses its line after row 11: the write of row 12 fails, nothing after it
// is sent, and the user is told that the set did not all arrive.

struct SendCase {
    Transport transport;
    int target; // the select button: PANEL_RAM or PANEL_EEPROM
};

class SendCutOffTest : public FaultFixture, public ::testing::WithParamInterface<SendCase> {
protected:
    Transport transport() const override { return GetParam().transport; }
    static inline SimServer* sim = nullptr;
};

TEST_P(SendCutOffTest, aWriteFailingAtRowTwelveStopsTheSendAndSaysSo) {
    sim = &server;
    Program().linkHooks.frameWritten = [](uint16_t order, uint16_t index) {
        if (order == ORDER_ROW && index == 11) sim->hangUp();
    };
    press(GetParam().target);
    press(PANEL_BUTTONSEND);
    Program().linkHooks.frameWritten = [](uint16_t, uint16_t) {};

    EXPECT_EQ(Program().linkData.order, ORDER_ROW) << "the send stopped at a row";
    WaitFor([&] { return sensor.received().size() >= 13; }, 1.0);
    const auto orders = receivedOrders();
    ASSERT_LE(orders.size(), 13u) << "nothing after row 11 reached the sensor";
    for (uint16_t order : orders)
        EXPECT_NE(order, ORDER_STORE);
    ASSERT_EQ(popups.count(PopupRecord::Message), 1u) << "one fault, one report";
    EXPECT_EQ(popups.last()->text, std::string(InfoTimeoutVer) + InfoNotAllSent);
    EXPECT_EQ(text(PANEL_STATUS), "INTERFACE CLOSED");

    heal();
    press(PANEL_BUTTONSEND);
    const std::size_t frames = GetParam().target == PANEL_EEPROM ? 33u : 32u;
    EXPECT_TRUE(WaitFor([&] { return sensor.received().size() >= frames; }, 2.0));
    EXPECT_EQ(sensor.received().size(), frames);
}

INSTANTIATE_TEST_SUITE_P(Matrix, SendCutOffTest,
                         ::testing::Values(SendCase{Transport::Tcp, PANEL_RAM},
                                           SendCase{Transport::Tcp, PANEL_EEPROM},
                                           SendCase{Transport::Pty, PANEL_RAM},
                                           SendCase{Transport::Pty, PANEL_EEPROM}),
                         [](const ::testing::TestParamInfo<SendCase>& info) {
                             return std::string(info.param.transport == Transport::Tcp ? "Tcp" : "Pty") +
                                    (info.param.target == PANEL_EEPROM ? "_Eeprom" : "_Ram");
                         });

// The sensor closes the connection in good order after the frame of row 10: the writes after it may
// still be taken by the connection, so the close itself is the report that the set did not all
// arrive.
class SendClosedTest : public FaultFixture, public ::testing::WithParamInterface<int> {
protected:
    Transport transport() const override { return Transport::Tcp; }
};

TEST_P(SendClosedTest, aConnectionClosedDuringTheSendSaysTheSetDidNotAllArrive) {
    FaultPlan close;
    close.closeAfter = 12; // order 1 and rows 0-10
    server.setFaults(close);
    press(GetParam());
    press(PANEL_BUTTONSEND);
    WaitFor([] { return LinkClosed(); }, 2.0);
    DelayWithEvents(0.2);

    EXPECT_EQ(sensor.received().size(), 12u);
    EXPECT_EQ(text(PANEL_STATUS), "INTERFACE CLOSED");
    ASSERT_EQ(popups.count(PopupRecord::Message), 1u) << "one fault, one report";
    EXPECT_NE(popups.last()->text.find("The parameters were not all sent."), std::string::npos)
        << popups.last()->text;

    heal();
    press(PANEL_BUTTONSEND);
    const std::size_t frames = GetParam() == PANEL_EEPROM ? 33u : 32u;
    EXPECT_TRUE(WaitFor([&] { return sensor.received().size() >= frames; }, 2.0));
    EXPECT_EQ(sensor.received().size(), frames);
}

INSTANTIATE_TEST_SUITE_P(Matrix, SendClosedTest, ::testing::Values(PANEL_RAM, PANEL_EEPROM),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == PANEL_EEPROM ? "Eeprom" : "Ram");
                         });

// ---------------------------------------------------------------------------------------------
// GO pressed while the connection attempt at start still waits for the sensor (its waits serve the
// window's timers, and over TCP its input): GO takes its turn once the running exchange is over,
// instead of failing as busy with a false TIMEOUT, and the start-up still reads the parameters.

class PressDuringWaitTest : public FaultFixture, public ::testing::WithParamInterface<Transport> {
protected:
    Transport transport() const override { return GetParam(); }
    void SetUp() override {
        FaultFixture::SetUp();
        FirstFrameStop::install();
    }
    void TearDown() override {
        FirstFrameStop::remove();
        FaultFixture::TearDown();
    }
    int& framesShown = FirstFrameStop::framesShown;
};

TEST_P(PressDuringWaitTest, goPressedWhileTheStartUpWaitsRunsAfterItWithoutAReport) {
    // The version and the parameters take 44 and 230 ms on the paced line and settle 150 ms each;
    // over TCP every answer is held back.
    if (GetParam() == Transport::Tcp) server.setFaults(FaultPlan{.delayMs = 300});
    const int power = sensor.ram()[0] == 100 ? 101 : 100;
    enter(PANEL_POWER, power);
    bool pressedDuringAnExchange = false;
    QTimer::singleShot(100, [&] {
        pressedDuringAnExchange = ProgramSession().busy();
        press(PANEL_BUTTONGO);
    });
    TryToConnect();
    server.setFaults(FaultPlan{});
    EXPECT_TRUE(pressedDuringAnExchange) << "GO came while the start-up waited";
    EXPECT_EQ(framesShown, 1) << "GO showed its frame";
    EXPECT_EQ(value(PANEL_POWER), sensor.ram()[0]) << "the start-up read the parameters";
    DelayWithEvents(0.2);
    EXPECT_NE(text(PANEL_STATUS), "TIMEOUT");
    EXPECT_EQ(popups.count(PopupRecord::Message), 0u) << "no report";
}

INSTANTIATE_TEST_SUITE_P(Lines, PressDuringWaitTest, ::testing::Values(Transport::Tcp, Transport::Pty),
                         [](const ::testing::TestParamInfo<Transport>& info) {
                             return std::string(info.param == Transport::Tcp ? "Tcp" : "Pty");
                         });

} // namespace
