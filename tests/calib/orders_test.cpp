// SPDX-License-Identifier: Apache-2.0
// The tool's exchanges: the calibration parameter set, the factors read and written, the default
// parameter set for the EEPROM, and what a data frame shows.
#include "calib/caliborders.h"
#include "common/core/programstate.h"
#include "sim/eepromfile.h"
#include "tests/calib/calibfixture.h"
#include "tests/support/paintwatch.h"

#include <QApplication>

namespace {

using OrdersTest = CalibTest;

TEST_F(OrdersTest, sendPowerPutsPowerAndTheCalibrationSetIntoRam) {
    enter(PANEL_POWER, 600);
    popups.queueConfirm(1);
    stopAfterDataFrames(3);
    press(PANEL_BUTTONSENDPOWER);

    const auto sent = framesOf(ORDER_PARA);
    ASSERT_EQ(sent.size(), 1u);
    const uint16_t expected[16] = {600, 0, 32768, 0, 10, 0, 1, 0, 0, 0, 0, 3000, 3500, 0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(PayloadWord(sent[0], i), expected[i]) << "word " << i;
        EXPECT_EQ(sensor.ram()[i], expected[i]) << "word " << i;
    }
    ASSERT_EQ(popups.count(hue3::test::PopupRecord::Confirm), 1u);
    EXPECT_EQ(popups.popups()[0].title, "SEND POWER");
}

TEST_F(OrdersTest, getCfDecodesTheSixBytesIntoTheBoxes) {
    setSensorFactors(1024, 1000, 1100); // answered as 04 00 03 E8 04 4C
    press(PANEL_BUTTONGETCF);
    EXPECT_EQ(factorBoxes(), (std::vector<int>{1024, 1000, 1100}));
    EXPECT_EQ(receivedOrders(), (std::vector<uint16_t>{ORDER_GET_CF}));
    EXPECT_TRUE(popups.popups().empty());
}

TEST_F(OrdersTest, getCfWithFiveBytesIsATimeoutAndKeepsTheBoxes) {
    for (auto [control, v] : {std::pair{PANEL_CFR, 1}, {PANEL_CFG, 2}, {PANEL_CFB, 3}})
        SetCtrlVal(panel(), control, v);
    server.setFaults(FaultPlan{.shortBy = 1, .onlyOrder = ORDER_GET_CF});
    const double start = Timer();
    press(PANEL_BUTTONGETCF);
    const double waited = Timer() - start;

    EXPECT_GE(waited, calib::kAnswerWaitSeconds);
    EXPECT_LT(waited, calib::kAnswerWaitSeconds + 0.5);
    EXPECT_EQ(factorBoxes(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
    ASSERT_EQ(popups.popups().size(), 1u);
    EXPECT_EQ(popups.last()->title, std::string(Program().linkData.version));
    EXPECT_EQ(popups.last()->text, calib::InfoTimeoutVer);
}

// Order 8 writes only the three factors: the rest of the frame is what the order-9 frame carried.
TEST_F(OrdersTest, sendCfAfterGetCfCarriesTheFactorsAndTheRestOfTheFormerFrame) {
    press(PANEL_BUTTONGETCF);
    for (auto [control, v] : {std::pair{PANEL_CFR, 1010}, {PANEL_CFG, 1020}, {PANEL_CFB, 1030}})
        enter(control, v);
    press(PANEL_BUTTONSENDCF);
    ASSERT_TRUE(WaitFor([&] { return count(ORDER_SET_CF) == 1; }, 1.0)); // no answer to wait for

    const auto get = framesOf(ORDER_GET_CF);
    const auto set = framesOf(ORDER_SET_CF);
    ASSERT_EQ(get.size(), 1u);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(PayloadWord(set[0], 0), 1010);
    EXPECT_EQ(PayloadWord(set[0], 1), 1020);
    EXPECT_EQ(PayloadWord(set[0], 2), 1030);
    EXPECT_TRUE(std::equal(set[0].bytes.begin() + 10, set[0].bytes.end(), get[0].bytes.begin() + 10));
    EXPECT_EQ(sensor.factors(), (FactorWords{1010, 1020, 1030}));
}

struct SpreadCase {
    const char* name;
    std::array<uint16_t, 3> calibrated, raw;
    int deltacalib, deltaraw;
};

TEST_F(OrdersTest, everyFrameShowsItsValuesAndBothSpreads) {
    const SpreadCase cases[] = {
        {"rawSpread", {2000, 2000, 2000}, {2000, 2100, 1950}, 0, 150},
        {"calibratedSpread", {4095, 0, 17}, {7, 7, 7}, 4095, 0},
    };
    const int bars[] = {PANEL_CALBARRED, PANEL_CALBARGREEN, PANEL_CALBARBLUE,
                        PANEL_RAWBARRED, PANEL_RAWBARGREEN, PANEL_RAWBARBLUE};
    const int readouts[] = {PANEL_CALDISPRED, PANEL_CALDISPGREEN, PANEL_CALDISPBLUE,
                            PANEL_RAWDISPRED, PANEL_RAWDISPGREEN, PANEL_RAWDISPBLUE};
    for (const SpreadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(std::begin(Program().linkData.databuf), std::end(Program().linkData.databuf), 0);
        std::copy(c.calibrated.begin(), c.calibrated.end(), Program().linkData.databuf);
        std::copy(c.raw.begin(), c.raw.end(), Program().linkData.databuf + 7);
        calib::CopyDatatoVars();
        calib::SetPanelData();
        for (int i = 0; i < 6; ++i) {
            const int shown = i < 3 ? c.calibrated[i] : c.raw[i - 3];
            EXPECT_EQ(value(bars[i]), shown) << "bar " << i;
            EXPECT_EQ(value(readouts[i]), shown) << "readout " << i;
        }
        EXPECT_EQ(calib::calibFrame.deltaraw, c.deltaraw);
        EXPECT_EQ(calib::calibFrame.deltacalib, c.deltacalib);
        EXPECT_EQ(value(PANEL_DISPDELTARAW), c.deltaraw);
        EXPECT_EQ(value(PANEL_DISPDELTACAL), c.deltacalib);
    }
}

// Over TCP the sensor would answer thousands of frames a second: GO asks for one per screen refresh
// and shows each as it comes, never a frame it showed before.
TEST_F(OrdersTest, goOverTcpPollsOncePerScreenRefreshAndShowsEachFrameItPolls) {
    SceneSettings scene = WhiteTarget();
    scene.noise = 300; // every frame differs from the one before
    sensor.setScene(scene);
    hue3::test::PaintWatch paints(widget(PANEL_RAWDISPGREEN));
    // Whenever the readout changes it shows the newest answer.
    int changes = 0;
    int stale = 0;
    int lastShown = value(PANEL_RAWDISPGREEN);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const int shown = value(PANEL_RAWDISPGREEN);
        if (shown == lastShown) return;
        ++changes;
        if (shown != calib::calibFrame.dataRawG) ++stale;
        lastShown = shown;
    });
    watch.start(1);
    stopAfterDataFrames(60);
    const double start = Timer();
    press(PANEL_BUTTONGO);
    const double took = Timer() - start;
    const int frames = count(ORDER_DATA);
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, took * 60 + 1) << "no more exchanges than screen refreshes: " << frames << " in "
                                     << took << " s";
    EXPECT_GT(frames / took, 40.0) << "still about one frame per refresh";
    EXPECT_LE(paints.paints, frames + 1) << "nothing drawn without a new frame";
    EXPECT_GT(changes, frames / 2);
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(Program().transactionState.poll, 0);
    EXPECT_EQ(value(PANEL_RAWDISPGREEN), calib::calibFrame.dataRawG);
    EXPECT_GT(calib::calibFrame.dataRawG, 0);
    EXPECT_EQ(attribute(PANEL_BUTTONGO, ATTR_DIMMED), 0);
    EXPECT_TRUE(popups.popups().empty());
}

TEST_F(OrdersTest, goShowsAtMostOneFramePerScreenRefreshAndTheLastFrameAtStop) {
    SceneSettings scene = WhiteTarget();
    scene.noise = 300; // every frame differs from the one before
    sensor.setScene(scene);
    hue3::test::PaintWatch paints(widget(PANEL_RAWDISPGREEN));
    stopAfterDataFrames(100);
    const double start = Timer();
    press(PANEL_BUTTONGO);
    const double took = Timer() - start;
    ASSERT_GE(count(ORDER_DATA), 100);
    // Polling goes on at the line's pace; the panel is drawn at most once per refresh of 1/60 s.
    EXPECT_LE(paints.paints, took * 60 + 2) << count(ORDER_DATA) << " frames in " << took << " s";
    // Whatever was held back, the panel ends on the last frame polled.
    const calib::CalibFrame& f = calib::calibFrame;
    const std::pair<int, int> shown[] = {
        {PANEL_CALDISPRED, f.dataR},      {PANEL_CALDISPGREEN, f.dataG},
        {PANEL_CALDISPBLUE, f.dataB},     {PANEL_RAWDISPRED, f.dataRawR},
        {PANEL_RAWDISPGREEN, f.dataRawG}, {PANEL_RAWDISPBLUE, f.dataRawB},
        {PANEL_CALBARRED, f.dataR},       {PANEL_RAWBARBLUE, f.dataRawB},
        {PANEL_DISPDELTARAW, f.deltaraw}, {PANEL_DISPDELTACAL, f.deltacalib},
    };
    for (const auto& [control, expected] : shown)
        EXPECT_EQ(value(control), expected) << "control " << control;
    EXPECT_EQ(f.dataRawG, Program().linkData.databuf[8]);
}

TEST_F(OrdersTest, goEndsAtADataTimeoutWithTheToolsText) {
    server.setFaults(FaultPlan{.noAnswer = true});
    press(PANEL_BUTTONGO);
    EXPECT_EQ(count(ORDER_DATA), 1);
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
    ASSERT_EQ(popups.popups().size(), 1u);
    EXPECT_EQ(popups.last()->text, calib::InfoTimeoutVer);
}

// The sensor drops off after row 11 of a parameter send: the write of row 12 fails, and the send
// stops there with one report that says the set did not all arrive, instead of trying its other
// frames.
TEST_F(OrdersTest, parameterSendStopsAtTheFirstFailedWriteAndReportsItOnce) {
    static SimServer* sim = nullptr;
    sim = &server;
    Program().linkHooks.frameWritten = [](uint16_t order, uint16_t index) {
        if (order == ORDER_ROW && index == 11) sim->hangUp();
    };
    calib::SendPara();
    Program().linkHooks.frameWritten = [](uint16_t, uint16_t) {};

    EXPECT_LT(Program().linkExchange.nBytesW, 36);
    EXPECT_EQ(Program().linkData.order, ORDER_ROW); // row 12, where it stopped
    EXPECT_EQ(DecodeWord(Program().linkBuffers.szWriteBuf, 2), 12);
    WaitFor([&] { return sensor.received().size() >= 13; }, 0.5);
    EXPECT_LE(sensor.received().size(), 13u) << "nothing after row 11 reached the sensor";
    ASSERT_EQ(popups.popups().size(), 1u);
    EXPECT_EQ(popups.last()->text, std::string(calib::InfoTimeoutVer) + InfoNotAllSent);
    EXPECT_EQ(text(PANEL_STATUS), "INTERFACE CLOSED");
}

// The default parameter set the tool writes to the EEPROM.
TEST(DefaultParameterSet, fillsTheWholeImage) {
    ProgramState program;
    const CurrentProgram current(program);
    calib::CopyVarsToPP();
    const uint16_t words[16] = {250, 0, 128, 0, 10, 50, 1, 0, 0, 0, 0, 3000, 3500, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Program().linkData.pp[i], words[i]) << "word " << i;
    for (int r = 0; r < 31; ++r) {
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(Program().linkData.pp[16 + 6 * r + k], 1) << "row " << r;
        EXPECT_EQ(Program().linkData.pp[16 + 6 * r + 5], 0) << "group of row " << r;
    }
}

TEST(CalibStart, missingResourceFileEndsTheStartWithoutAWindow) {
    ProgramState program;
    const CurrentProgram current(program);
    hue3::test::EnsureQtApp();
    ClearCallbackRegistry();
    EXPECT_EQ(calib::StartCalib("/nonexistent/Hue3CalibV60.uir", ProgramOptions{}), -1);
    EXPECT_LT(calib::calibPanels.panel, 0);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible());
    calib::calibPanels = {};
    ClearCallbackRegistry();
}

} // namespace
