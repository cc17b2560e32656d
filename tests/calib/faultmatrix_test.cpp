// The calibration tool's GET CF against a misbehaving sensor, over loopback TCP and over a
// pseudo-terminal paced at 19200 baud: it ends within its wait limit with one report, keeps the
// factor boxes, and works again once the fault is healed.
#include "calib/caliborders.h"
#include "link/connection.h"
#include "link/transport.h"
#include "rte/rs232.h"
#include "tests/calib/calibfixture.h"
#include "tests/support/faultcases.h"

namespace {

using hue3::test::Fault;
using hue3::test::PopupRecord;

constexpr int kBaud = 19200;
constexpr double kMargin = 0.4;
const std::vector<int> kSensorFactors{1024, 1000, 1100};
const std::vector<int> kBoxesBefore{1, 2, 3};

struct CalibCase {
    bool overTcp;
    Fault fault;
};

class CalibFaultTest : public CalibTest, public ::testing::WithParamInterface<CalibCase> {
protected:
    bool overTcp() const { return GetParam().overTcp; }

    SimServerOptions serverOptions() override {
        if (overTcp()) return CalibTest::serverOptions();
        SimServerOptions options;
        options.ptyPath = dir.filePath("sensor-tty").toStdString();
        options.baud = kBaud;
        return options;
    }
    ProgramOptions startOptions() override {
        if (overTcp()) return CalibTest::startOptions();
        SetComPortDevice(1, server.ptyDevice());
        ProgramOptions o;
        o.serialPort = 1;
        return o;
    }
    void TearDown() override {
        CalibTest::TearDown();
        SetComPortDevice(1, "");
    }

    double lineSeconds() const { return overTcp() ? 0.0 : (kFrameBytes + kCalibBytes) * 10.0 / kBaud; }

    // Factor boxes as before, GET CF pressed; true when the boxes show the sensor's factors.
    bool getCf() {
        const int boxes[] = {PANEL_CFR, PANEL_CFG, PANEL_CFB};
        for (std::size_t i = 0; i < 3; ++i)
            SetCtrlVal(panel(), boxes[i], kBoxesBefore[i]);
        press(PANEL_BUTTONGETCF);
        return factorBoxes() == kSensorFactors;
    }
};

TEST_P(CalibFaultTest, getCfEndsInItsLimitWithOneReportAndWorksAgainOnceHealed) {
    const Fault fault = GetParam().fault;
    setSensorFactors(1024, 1000, 1100);
    const FaultPlan plan = hue3::test::PlanFor(
        fault, {ORDER_GET_CF, static_cast<int>(kCalibBytes), calib::kAnswerWaitSeconds, lineSeconds()});
    server.setFaults(plan);

    const double t0 = Timer();
    const bool delivered = getCf();
    const double elapsed = Timer() - t0;

    EXPECT_EQ(delivered, hue3::test::Delivers(fault));
    EXPECT_LT(elapsed, calib::kAnswerWaitSeconds + lineSeconds() + kMargin);
    if (!delivered) {
        EXPECT_EQ(factorBoxes(), kBoxesBefore) << "nothing false is loaded";
        EXPECT_EQ(text(PANEL_STATUS), LinkClosed() ? "INTERFACE CLOSED" : "TIMEOUT");
        DelayWithEvents(0.2);
        EXPECT_EQ(popups.count(PopupRecord::Message), 1u);
    }

    // Healed: faults cleared, a line that went away or fell silent back, and connected again.
    DelayWithEvents(hue3::test::StillSendingSeconds(fault, calib::kAnswerWaitSeconds));
    server.setFaults(FaultPlan{});
    if (plan.closeAfter > 0) {
        if (!overTcp()) {
            server.hangUp();
            std::string error;
            ASSERT_TRUE(server.replug(error)) << error;
            SetComPortDevice(1, server.ptyDevice());
        }
        TryToConnect();
    }
    popups.clear();
    EXPECT_TRUE(getCf()) << "GET CF works again once the fault is healed";
    EXPECT_TRUE(popups.popups().empty());
}

std::vector<CalibCase> AllCases() {
    std::vector<CalibCase> cases;
    for (bool tcp : {true, false})
        for (Fault f : hue3::test::AllFaults())
            cases.push_back({tcp, f});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Matrix, CalibFaultTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<CalibCase>& info) {
                             return std::string(info.param.overTcp ? "Tcp" : "Pty") + "_GetCf_" +
                                    hue3::test::FaultName(info.param.fault);
                         });

} // namespace
