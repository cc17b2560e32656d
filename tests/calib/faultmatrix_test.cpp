// SPDX-License-Identifier: Apache-2.0
// The calibration tool's GET CF and GO against a misbehaving sensor, over loopback TCP and over a
// pseudo-terminal paced at 19200 baud: each ends within its wait limit with one report, keeps what
// the panel showed, and works again once the fault is healed.
#include "calib/caliborders.h"
#include "common/connection.h"
#include "common/core/programstate.h"
#include "common/core/transport.h"
#include "rte/core/comports.h"
#include "tests/calib/calibfixture.h"
#include "tests/support/faultcases.h"
#include "tests/support/pollingguard.h"
#include "tests/support/simline.h"

namespace {

using hue3::test::Fault;
using hue3::test::PopupRecord;

constexpr int kBaud = 19200;
constexpr double kMargin = 0.4;
const std::vector<int> kSensorFactors{1024, 1000, 1100};
const std::vector<int> kBoxesBefore{1, 2, 3};

enum class CalibExchange { GetCf, Go };

struct CalibCase {
    bool overTcp;
    CalibExchange exchange;
    Fault fault;
};

class CalibFaultTest : public CalibTest, public ::testing::WithParamInterface<CalibCase> {
protected:
    bool overTcp() const { return GetParam().overTcp; }

    SimServerOptions serverOptions() override {
        if (overTcp()) return CalibTest::serverOptions();
        SimServerOptions options;
        options.ptyPath = hue3::test::SimLinePath(dir);
        options.baud = kBaud;
        return options;
    }
    ProgramOptions startOptions() override {
        if (overTcp()) return CalibTest::startOptions();
        SetComPortDevice(1, hue3::test::SimLinePath(dir));
        ProgramOptions o;
        o.serialPort = 1;
        return o;
    }
    void TearDown() override {
        CalibTest::TearDown();
        SetComPortDevice(1, "");
    }

    bool getsCf() const { return GetParam().exchange == CalibExchange::GetCf; }
    uint16_t order() const { return getsCf() ? ORDER_GET_CF : ORDER_DATA; }
    std::size_t answerBytes() const { return getsCf() ? kCalibBytes : kDataBytes; }
    double lineSeconds() const { return overTcp() ? 0.0 : (kFrameBytes + answerBytes()) * 10.0 / kBaud; }

    bool run() { return getsCf() ? getCf() : go(); }

    // Factor boxes as before, GET CF pressed; true when the boxes show the sensor's factors.
    bool getCf() {
        const int boxes[] = {PANEL_CFR, PANEL_CFG, PANEL_CFB};
        for (std::size_t i = 0; i < 3; ++i)
            SetCtrlVal(panel(), boxes[i], kBoxesBefore[i]);
        press(PANEL_BUTTONGETCF);
        return factorBoxes() == kSensorFactors;
    }

    // GO until its first frame, then STOP; true when the panel shows that frame.
    bool go() {
        calib::calibFrame = calib::CalibFrame{};
        SetCtrlVal(panel(), PANEL_RAWDISPGREEN, 0);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (calib::calibFrame.dataRawG == 0) return;
            watch.stop();
            press(PANEL_BUTTONSTOP);
        });
        watch.start(2);
        press(PANEL_BUTTONGO);
        return calib::calibFrame.dataRawG != 0 && value(PANEL_RAWDISPGREEN) == calib::calibFrame.dataRawG;
    }
    // What a failed exchange must leave as it was.
    bool panelKept() {
        if (getsCf()) return factorBoxes() == kBoxesBefore;
        return calib::calibFrame.dataRawG == 0 && value(PANEL_RAWDISPGREEN) == 0;
    }
};

TEST_P(CalibFaultTest, endsInItsLimitWithOneReportAndWorksAgainOnceHealed) {
    const Fault fault = GetParam().fault;
    setSensorFactors(1024, 1000, 1100);
    const FaultPlan plan = hue3::test::PlanFor(
        fault, {order(), static_cast<int>(answerBytes()), calib::kAnswerWaitSeconds, lineSeconds()});
    server.setFaults(plan);

    const double t0 = Timer();
    const bool delivered = run();
    const double elapsed = Timer() - t0;

    if (getsCf()) {
        EXPECT_EQ(delivered, hue3::test::Delivers(fault));
    } else if (!hue3::test::EitherInStream(fault)) {
        EXPECT_EQ(delivered, hue3::test::TakenInStream(fault));
    }
    // GO's STOP comes from a watch on the panel: it may land while the next exchange is on its way,
    // which a slow but complete answer then lets finish too.
    const int exchanges = !getsCf() && hue3::test::Delivers(fault) ? 2 : 1;
    EXPECT_LT(elapsed, exchanges * (calib::kAnswerWaitSeconds + lineSeconds()) + kMargin);
    EXPECT_EQ(Program().transactionState.poll, 0);
    if (!delivered) {
        EXPECT_TRUE(panelKept()) << "nothing false is loaded";
        // A line that went away fails the exchange as a silent sensor does, after a popup of its own.
        EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
        const bool lost = LinkClosed();
        DelayWithEvents(0.2);
        EXPECT_EQ(popups.count(PopupRecord::Message), lost ? 2u : 1u);
        ASSERT_NE(popups.last(), nullptr);
        EXPECT_EQ(popups.last()->text, calib::InfoTimeoutVer) << "the tool's own time-out text comes last";
    }

    // Healed: faults cleared, a line that went away or fell silent back, and connected again.
    DelayWithEvents(hue3::test::StillSendingSeconds(fault, calib::kAnswerWaitSeconds));
    server.setFaults(FaultPlan{});
    if (plan.closeAfter > 0) {
        if (!overTcp()) {
            server.hangUp();
            std::string error;
            ASSERT_TRUE(server.replug(error)) << error;
        }
        TryToConnect();
    }
    popups.clear();
    EXPECT_TRUE(run()) << "the exchange works again once the fault is healed";
    EXPECT_TRUE(popups.popups().empty());
}

std::vector<CalibCase> AllCases() {
    std::vector<CalibCase> cases;
    for (bool tcp : {true, false})
        for (CalibExchange e : {CalibExchange::GetCf, CalibExchange::Go})
            for (Fault f : hue3::test::AllFaults())
                cases.push_back({tcp, e, f});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Matrix, CalibFaultTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<CalibCase>& info) {
                             return std::string(info.param.overTcp ? "Tcp" : "Pty") +
                                    (info.param.exchange == CalibExchange::GetCf ? "_GetCf_" : "_Go_") +
                                    hue3::test::FaultName(info.param.fault);
                         });

// GET CF and GO on a line that is not open: nothing can answer, so each fails at once with the
// tool's own time-out report, and nothing reaches the sensor.
class CalibNotOpenTest : public CalibFaultTest {};

TEST_P(CalibNotOpenTest, failsAtOnceWithTheToolsTimeoutReport) {
    if (GetParam().fault == Fault::HangUp) {
        server.hangUp();
        ASSERT_TRUE(WaitFor([] { return LinkClosed(); }, 2.0));
        DelayWithEvents(0.2);
        ASSERT_EQ(popups.count(PopupRecord::Message), 1u) << "the loss has its popup while idle";
    } else {
        ShutdownLink();
    }
    popups.clear();
    sensor.clearReceived();
    const hue3::test::PollingGuard guard(5000);
    const double t0 = Timer();
    EXPECT_FALSE(run());
    EXPECT_LT(Timer() - t0, kMargin) << "nothing to wait for";
    DelayWithEvents(0.2);
    EXPECT_EQ(Program().transactionState.poll, 0);
    EXPECT_TRUE(panelKept());
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
    ASSERT_EQ(popups.count(PopupRecord::Message), 1u);
    EXPECT_EQ(popups.last()->title, std::string(Program().linkData.version));
    EXPECT_EQ(popups.last()->text, calib::InfoTimeoutVer);
    EXPECT_TRUE(sensor.received().empty()) << "nothing reached the sensor";
}

// The fault names the case: HangUp, the line went away while the tool waited for the user;
// NoAnswer, the tool's line was closed by the tool itself.
std::vector<CalibCase> NotOpenCases() {
    std::vector<CalibCase> cases;
    for (bool tcp : {true, false})
        for (CalibExchange e : {CalibExchange::GetCf, CalibExchange::Go})
            for (Fault f : {Fault::HangUp, Fault::NoAnswer})
                cases.push_back({tcp, e, f});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(NotOpen, CalibNotOpenTest, ::testing::ValuesIn(NotOpenCases()),
                         [](const ::testing::TestParamInfo<CalibCase>& info) {
                             return std::string(info.param.overTcp ? "Tcp" : "Pty") +
                                    (info.param.exchange == CalibExchange::GetCf ? "_GetCf" : "_Go") +
                                    (info.param.fault == Fault::HangUp ? "_Gone" : "_Closed");
                         });

// GO's frames are taken at their count: stray bytes behind a frame, found before the next request,
// make it suspect and end GO with its report, whether they come unasked right after each frame or
// are the rest of a frame taken one word out of place, coming late.
class CalibStrayBytesTest : public CalibFaultTest {};

TEST_P(CalibStrayBytesTest, strayBytesBehindAFrameEndGoWithItsReport) {
    server.setFaults(hue3::test::StrayBytesPlan(GetParam().fault == Fault::JunkTailLate));
    // A loop that does not notice runs on: stopped here after a while, which fails the test.
    const hue3::test::PollingGuard guard(5000);
    const double t0 = Timer();
    press(PANEL_BUTTONGO);
    EXPECT_LT(Timer() - t0, 1.0) << "GO ended at the suspect frame";
    EXPECT_EQ(Program().transactionState.poll, 0);
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
    DelayWithEvents(0.2);
    EXPECT_EQ(popups.count(PopupRecord::Message), 1u) << "one report";
}

// The fault names the case: stray bytes sent unasked (Long), or a late tail (JunkTailLate).
INSTANTIATE_TEST_SUITE_P(Stray, CalibStrayBytesTest,
                         ::testing::Values(CalibCase{true, CalibExchange::Go, Fault::Long},
                                           CalibCase{true, CalibExchange::Go, Fault::JunkTailLate},
                                           CalibCase{false, CalibExchange::Go, Fault::Long},
                                           CalibCase{false, CalibExchange::Go, Fault::JunkTailLate}),
                         [](const ::testing::TestParamInfo<CalibCase>& info) {
                             return std::string(info.param.overTcp ? "Tcp" : "Pty") +
                                    (info.param.fault == Fault::JunkTailLate ? "_LateTail" : "_Unasked");
                         });

} // namespace

namespace {

// On a serial line at its pace, a frame is taken at its count and held until the next request has
// looked at the line: a junk byte before every frame shifts the first by a byte, the look finds the
// byte left over behind it, and GO ends with its report without ever showing that frame.
class CalibHeldFrameTest : public CalibFaultTest {};

TEST_P(CalibHeldFrameTest, aFrameTakenOutOfPlaceIsNeverShown) {
    server.setFaults(FaultPlan{.junkBefore = 1, .onlyOrder = ORDER_DATA});
    calib::calibFrame = calib::CalibFrame{};
    SetCtrlVal(panel(), PANEL_RAWDISPGREEN, 0);
    const hue3::test::PollingGuard guard(5000);
    press(PANEL_BUTTONGO);
    EXPECT_EQ(Program().transactionState.poll, 0);
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
    EXPECT_TRUE(panelKept()) << "the shifted frame was loaded or shown";
    DelayWithEvents(0.2);
    EXPECT_EQ(popups.count(PopupRecord::Message), 1u) << "one report";
}

INSTANTIATE_TEST_SUITE_P(Held, CalibHeldFrameTest,
                         ::testing::Values(CalibCase{false, CalibExchange::Go, Fault::JunkBefore}),
                         [](const ::testing::TestParamInfo<CalibCase>&) {
                             return std::string("Pty_OneJunkByte");
                         });

} // namespace
