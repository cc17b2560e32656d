// SPDX-License-Identifier: Apache-2.0
// The sequences behind the calibration panel's buttons: SEND POWER, CALCULATE CALIBRATION FACTORS and
// FINISH CALIBRATION with their confirmations, failures and busy state, a whole calibration against
// the simulated sensor, and shutdown while polling.
#include "calib/calcfactors.h"
#include "calib/caliborders.h"
#include "calib/finish.h"
#include "calib/sequences.h"
#include "common/connection.h"
#include "common/core/programstate.h"
#include "common/core/transport.h"
#include "link/sensortransactions.h"
#include "rte/core/comports.h"
#include "sim/eepromfile.h"
#include "tests/calib/calibfixture.h"
#include "tests/support/simline.h"

#include <QLineEdit>
#include <QTest>

#include <ctime>

namespace {

using hue3::test::PopupRecord;

constexpr int kBusyGroup[] = {PANEL_BUTTONSENDPOWER, PANEL_BUTTONSENDCF, PANEL_BUTTONGETCF,
                              PANEL_BUTTONGO,        PANEL_BUTTONCALCCF, PANEL_BUTTONFINISHCALIB};

class SequencesTest : public CalibTest {
protected:
    void setFactorBoxes(int r, int g, int b) {
        for (auto [control, v] : {std::pair{PANEL_CFR, r}, {PANEL_CFG, g}, {PANEL_CFB, b}})
            SetCtrlVal(panel(), control, v);
    }
    // The busy group as it is while a sequence polls: checked from inside the sequence.
    void recordBusyGroupAtFirstFrame() {
        busyWhilePolling.clear();
        auto* watch = new QTimer(stopper.get());
        QObject::connect(watch, &QTimer::timeout, [this, watch] {
            if (count(ORDER_DATA) == 0) return;
            watch->stop();
            for (int control : kBusyGroup)
                busyWhilePolling.push_back(attribute(control, ATTR_DIMMED));
            busyWhilePolling.push_back(attribute(PANEL_BUTTONSTOP, ATTR_DIMMED));
        });
        watch->start(1);
    }
    std::vector<int> busyGroupDimmed() {
        std::vector<int> dimmed;
        for (int control : kBusyGroup)
            dimmed.push_back(attribute(control, ATTR_DIMMED));
        return dimmed;
    }
    // Stray bytes behind the frames of a calculation (sent unasked right after each, or the rest of a
    // frame taken one word out of place coming late): the frames are suspect, the calculation fails
    // and the factor boxes keep what they showed, which are sent unchanged.
    void expectStrayBytesFailTheCalculation() {
        const FaultPlan plans[] = {
            {.unaskedBytes = 2, .unaskedDelayMs = 5},
            {.junkBefore = 2, .lateTailBytes = 2, .lateTailMs = 5, .onlyOrder = ORDER_DATA},
            {.junkBefore = 2, .lateTailBytes = 2, .lateTailMs = 100, .onlyOrder = ORDER_DATA},
        };
        for (const FaultPlan& plan : plans) {
            SCOPED_TRACE("unasked " + std::to_string(plan.unaskedBytes) + ", late tail after " +
                         std::to_string(plan.lateTailMs) + " ms");
            setFactorBoxes(1111, 1222, 1333);
            server.setFaults(plan);
            popups.clear();
            popups.queueConfirm(1);
            stopAfterDataFrames(count(ORDER_DATA) + calib::kCalcFrames + 5);
            press(PANEL_BUTTONCALCCF);
            ASSERT_GE(popups.popups().size(), 2u);
            EXPECT_EQ(popups.popups()[1].text, "CALIBRATION FAILED!");
            EXPECT_EQ(factorBoxes(), (std::vector<int>{1111, 1222, 1333}));
            EXPECT_EQ(sensor.factors(), (FactorWords{1111, 1222, 1333}));
            server.setFaults(FaultPlan{});
            DelayWithEvents(0.3);
        }
    }

    // The sensor drops off during FINISH CALIBRATION after the frame of row 7: the 10th write fails.
    // The set is not stored, the loss is reported once with the news that the parameters were not
    // all sent, the steps after it fail at once without waiting, and the tool is not left busy.
    void expectFinishCutOffAtTheTenthWrite() {
        static SimServer* sim = nullptr;
        sim = &server;
        const auto eepromBefore = sensor.eeprom();
        Program().linkHooks.frameWritten = [](uint16_t order, uint16_t index) {
            if (order == ORDER_ROW && index == 7) sim->hangUp();
        };
        const double start = Timer();
        press(PANEL_BUTTONFINISHCALIB);
        const double took = Timer() - start;
        Program().linkHooks.frameWritten = [](uint16_t, uint16_t) {};

        EXPECT_LT(took, 2 * calib::kStepWaitSeconds + 0.5) << "no step waits for an answer that cannot come";
        // At most order 1 and rows 0 to 7 of the set; besides them only the connection made again
        // (its check and the read of the factors the sensor holds).
        WaitFor([&] { return sensor.received().size() >= 11; }, 0.5);
        for (const auto& f : sensor.received()) {
            if (f.order == ORDER_ROW) {
                EXPECT_LE(PayloadWord(f, 0), 7) << "nothing after row 7 reached the sensor";
            }
            EXPECT_NE(f.order, ORDER_STORE);
            EXPECT_NE(f.order, ORDER_SET_CF);
        }
        EXPECT_EQ(sensor.eeprom(), eepromBefore) << "a cut-off set is not stored";
        std::size_t notAllSent = 0;
        for (const auto& p : popups.popups())
            notAllSent += p.text.find("THE CALIBRATION WAS NOT STORED.") != std::string::npos &&
                          p.text.find(InfoNotAllSent) != std::string::npos;
        EXPECT_EQ(notAllSent, 1u);
        EXPECT_EQ(popups.count(PopupRecord::Message), 2u) << "the help text and one report";
        EXPECT_EQ(busyGroupDimmed(), (std::vector<int>(6, 0)));
    }
    // The sensor itself cuts FINISH CALIBRATION off: it closes the connection (TCP) or falls silent
    // (RS-232) when the frame of the given order comes. The one report says the calibration was not
    // stored and how far it got, the sensor keeps its factors, the CF boxes show the sensor's factors
    // when it answers again or are marked red, and a FINISH on a healed line stores it all.
    void expectFinishCutBySensor(uint16_t order, int nth, bool overTcp) {
        setSensorFactors(1024, 1000, 1100);
        setFactorBoxes(900, 950, 1000);
        const auto eepromBefore = sensor.eeprom();
        server.setFaults(FaultPlan{.closeAtOrder = order, .closeAtCount = nth});
        const double start = Timer();
        press(PANEL_BUTTONFINISHCALIB);
        const double took = Timer() - start;
        server.setFaults(FaultPlan{});

        // The waits of a line that went silent: the read-back and the connection check.
        EXPECT_LT(took, 2 * calib::kStepWaitSeconds + (overTcp ? 1.0 : 2.0 + 2.0 + 1.0));
        EXPECT_EQ(sensor.factors(), (FactorWords{1024, 1000, 1100})) << "the factors never arrived";
        if (order == ORDER_ROW) {
            EXPECT_EQ(sensor.eeprom(), eepromBefore) << "a cut-off set is not stored";
            EXPECT_EQ(count(ORDER_ROW), nth - 1);
        }
        ASSERT_EQ(popups.count(PopupRecord::Message), 2u) << "the help text and one report";
        const std::string report = popups.last()->text;
        EXPECT_NE(report.find("THE CALIBRATION WAS NOT"), std::string::npos) << report;
        EXPECT_NE(report.find("STORED"), std::string::npos) << report;
        EXPECT_NE(report.find("900, 950, 1000"), std::string::npos) << "the factors that did not get through";
        if (overTcp) {
            EXPECT_EQ(factorBoxes(), (std::vector<int>{1024, 1000, 1100})) << "what the sensor holds";
            EXPECT_EQ(attribute(PANEL_CFR, ATTR_TEXT_COLOR), 0x000000);
        } else {
            EXPECT_EQ(factorBoxes(), (std::vector<int>{900, 950, 1000}));
            EXPECT_EQ(attribute(PANEL_CFR, ATTR_TEXT_COLOR), 0xFF0000) << "marked as not stored";
        }
        EXPECT_EQ(attribute(PANEL_BUTTONFINISHCALIB, ATTR_TEXT_BGCOLOR), 0xE0E0E0);
        EXPECT_EQ(busyGroupDimmed(), (std::vector<int>(6, 0)));

        // Healed: the line back, FINISH again stores the set and the factors in the boxes.
        if (!overTcp) {
            server.hangUp();
            std::string error;
            ASSERT_TRUE(server.replug(error)) << error;
            TryToConnect();
        }
        setFactorBoxes(900, 950, 1000);
        popups.clear();
        press(PANEL_BUTTONFINISHCALIB);
        EXPECT_EQ(popups.count(PopupRecord::Message), 1u) << "the help text alone";
        EXPECT_EQ(sensor.factors(), (FactorWords{900, 950, 1000}));
        EXPECT_EQ(sensor.eeprom()[0], 250);
        EXPECT_EQ(attribute(PANEL_CFR, ATTR_TEXT_COLOR), 0x000000);
    }
    std::vector<int> busyWhilePolling;
};

// The report of a FINISH names how far it got: the frames of the set that left, the factors' fate.
TEST(FinishReportTest, namesHowFarTheCalibrationGot) {
    using calib::FinishProgress;
    const FinishProgress all{calib::kDefaultSetFrames, true, true, {900, 950, 1000}, {900, 950, 1000}};
    FinishProgress cutAtRow10 = all;
    cutAtRow10.setFrames = 11;
    cutAtRow10.factorsWritten = cutAtRow10.factorsRead = false;
    FinishProgress nothing = cutAtRow10;
    nothing.setFrames = 0;
    FinishProgress unanswered = all;
    unanswered.factorsRead = false;
    FinishProgress otherFactors = all;
    otherFactors.held[2] = 1100;
    const struct {
        const char* name;
        FinishProgress progress;
        std::vector<std::string> says;
    } cases[] = {
        {"cut at row 10",
         cutAtRow10,
         {"THE CALIBRATION WAS NOT STORED.", InfoNotAllSent,
          "11 of 33 frames (the parameter words and teach rows 0 to 9)", "900, 950, 1000 were not sent"}},
        {"nothing sent", nothing, {"0 of 33 frames, not stored", "were not sent"}},
        {"read-back unanswered", unanswered, {"WAS NOT CONFIRMED AS STORED.", "did not answer"}},
        {"other factors",
         otherFactors,
         {"WAS NOT STORED.",
          "holds the calibration factors 900, 950, 1100, not those sent (900, 950, 1000)"}},
    };
    EXPECT_TRUE(calib::FinishStored(all));
    for (const auto& c : cases) {
        EXPECT_FALSE(calib::FinishStored(c.progress)) << c.name;
        const std::string text = calib::FinishReportText(c.progress, false);
        for (const std::string& part : c.says)
            EXPECT_NE(text.find(part), std::string::npos) << c.name << ": " << text;
    }
    EXPECT_EQ(calib::FinishReportText(all, false).find(InfoNotAllSent), std::string::npos);
}

TEST_F(SequencesTest, declinedSendPowerStillReadsTheFactorsAndPolls) {
    setSensorFactors(1100, 1024, 1200);
    popups.queueConfirm(0);
    stopAfterDataFrames(3);
    recordBusyGroupAtFirstFrame();
    press(PANEL_BUTTONSENDPOWER);

    const auto orders = receivedOrders();
    ASSERT_GE(orders.size(), 4u);
    EXPECT_EQ(orders[0], ORDER_GET_CF);
    EXPECT_EQ(count(ORDER_PARA), 0);
    EXPECT_GE(count(ORDER_DATA), 3);
    EXPECT_EQ(factorBoxes(), (std::vector<int>{1100, 1024, 1200}));
    EXPECT_EQ(busyWhilePolling, (std::vector<int>{1, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(busyGroupDimmed(), (std::vector<int>(6, 0)));
}

TEST_F(SequencesTest, declinedCalculationSendsTheUnchangedFactorsAndPolls) {
    setFactorBoxes(1111, 1222, 1333);
    popups.queueConfirm(0);
    stopAfterDataFrames(2);
    press(PANEL_BUTTONCALCCF);

    ASSERT_EQ(popups.popups().size(), 2u);
    EXPECT_EQ(popups.popups()[0].title, "CONFIRM CALCULATION!");
    EXPECT_EQ(popups.popups()[1].title, "INFO!");
    EXPECT_EQ(popups.popups()[1].text,
              "Please insert the right values and press                            \n "
              "CALCULATE CALIBRATION FACTORS again.");
    const auto orders = receivedOrders();
    ASSERT_GE(orders.size(), 3u);
    EXPECT_EQ(orders[0], ORDER_SET_CF); // no frame read for the calculation
    EXPECT_GE(count(ORDER_DATA), 2);
    EXPECT_EQ(sensor.factors(), (FactorWords{1111, 1222, 1333}));
}

// SEND POWER, CALCULATE and FINISH against a white target: the sensor ends white-balanced and its
// EEPROM holds the default set and the new factors.
TEST_F(SequencesTest, wholeCalibrationBalancesTheSensor) {
    enter(PANEL_POWER, 600);
    enter(PANEL_SETVALUE, 2000);
    enter(PANEL_MAXDELTA, 500);
    popups.queueConfirm(1);
    stopAfterDataFrames(3);
    press(PANEL_BUTTONSENDPOWER);
    // Factors of a sensor that has never been calibrated: each channel as it comes.
    setSensorFactors(1024, 1024, 1024);
    sensor.clearReceived();

    popups.clear();
    popups.queueConfirm(1);
    stopAfterDataFrames(calib::kCalcFrames + 20);
    press(PANEL_BUTTONCALCCF);
    ASSERT_EQ(popups.popups().size(), 2u);
    EXPECT_EQ(popups.popups()[1].title, "CALIBRATION PASSED!");
    const std::vector<int> factors = factorBoxes();
    EXPECT_EQ(sensor.factors(),
              (FactorWords{static_cast<uint16_t>(factors[0]), static_cast<uint16_t>(factors[1]),
                           static_cast<uint16_t>(factors[2])}));
    for (int f : factors) {
        EXPECT_GE(f, 750);
        EXPECT_LE(f, 1300);
    }
    // The frames polled after the factors were sent: calibrated red, green and blue agree.
    EXPECT_LE(calib::calibFrame.deltacalib, 4);
    EXPECT_NEAR(calib::calibFrame.dataG, 2000, 4);
    EXPECT_EQ(value(PANEL_DISPDELTACAL), calib::calibFrame.deltacalib);
    EXPECT_EQ(attribute(PANEL_BUTTONCALCCF, ATTR_TEXT_BGCOLOR), 0xE0E0E0);

    popups.clear();
    sensor.clearReceived();
    press(PANEL_BUTTONFINISHCALIB);
    ASSERT_EQ(popups.popups().size(), 1u);
    EXPECT_EQ(popups.last()->title, "INFO!");
    EXPECT_EQ(popups.last()->text, calib::kFinishHelpText);
    std::vector<uint16_t> expected{ORDER_PARA};
    expected.insert(expected.end(), 31, ORDER_ROW);
    expected.insert(expected.end(), {ORDER_STORE, ORDER_SET_CF, ORDER_GET_CF, ORDER_VERSION});
    EXPECT_EQ(receivedOrders(), expected);
    EXPECT_EQ(text(PANEL_STATUS), sensor.versionText().substr(0, 48));
    EXPECT_EQ(attribute(PANEL_BUTTONFINISHCALIB, ATTR_TEXT_BGCOLOR), 0xE0E0E0);
    EXPECT_EQ(busyGroupDimmed(), (std::vector<int>(6, 0)));

    calib::CopyVarsToPP();
    ImageWords image{};
    FactorWords stored{};
    std::string error;
    ASSERT_TRUE(LoadEepromFile(eepromFile, image, stored, error)) << error;
    EXPECT_TRUE(std::equal(image.begin(), image.end(), Program().linkData.pp));
    EXPECT_EQ(stored, sensor.factors());
}

TEST_F(SequencesTest, finishPausesHalfASecondAfterTheParameterSendAndAfterTheFactors) {
    const double start = Timer();
    press(PANEL_BUTTONFINISHCALIB);
    const double took = Timer() - start;
    EXPECT_EQ(sensor.received().size(), 36u);
    EXPECT_GE(took, 2 * calib::kStepWaitSeconds);
    // The factors and the version read back each wait for the line to settle behind them.
    EXPECT_LT(took, 2 * calib::kStepWaitSeconds + 2 * kKeptAnswerSettleMs / 1000.0 + 0.3);

    // The wait sleeps: half a second passes with next to no processor time spent.
    const double waitStart = Timer();
    const std::clock_t cpuStart = std::clock();
    calib::WaitBetweenSteps();
    const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double waited = Timer() - waitStart;
    EXPECT_GE(waited, calib::kStepWaitSeconds);
    EXPECT_LT(waited, calib::kStepWaitSeconds + 0.1);
    EXPECT_LT(cpu, 0.02);
}

TEST_F(SequencesTest, closingThePanelWhilePollingEndsTheProgramWithZero) {
    QTimer::singleShot(0, qApp, [&] { press(PANEL_BUTTONGO); });
    QTimer::singleShot(300, qApp, [&] { PanelWindow(panel())->close(); });
    const double start = Timer();
    EXPECT_EQ(RunUserInterface(), 0);
    EXPECT_LT(Timer() - start, 2.0);
    EXPECT_EQ(Program().transactionState.poll, 0);
    EXPECT_GT(count(ORDER_DATA), 2);
    calib::ShutdownCalib();
    EXPECT_TRUE(LinkClosed());
    EXPECT_TRUE(popups.popups().empty());
}

// Opening the interface panel ends polling, as the panel may change the connection under it.
TEST_F(SequencesTest, connectButtonEndsGoAndOpensTheInterfacePanel) {
    stopper = std::make_unique<QTimer>();
    QObject::connect(stopper.get(), &QTimer::timeout, [this] {
        if (count(ORDER_DATA) < 3) return;
        stopper->stop();
        press(PANEL_BUTTONCONNECT);
    });
    stopper->start(2);
    press(PANEL_BUTTONGO);
    EXPECT_EQ(Program().transactionState.poll, 0);
    EXPECT_TRUE(PanelWindow(calib::calibPanels.interfacepanel)->isVisible());
    EXPECT_EQ(busyGroupDimmed(), (std::vector<int>(6, 0)));
}

// Every control with a callback explains itself on a right click, and does nothing else.
TEST_F(SequencesTest, rightClickShowsHelpAndSendsNothing) {
    const int controls[] = {
        PANEL_POWER,    PANEL_SETVALUE,   PANEL_BUTTONSENDPOWER, PANEL_BUTTONCALCCF, PANEL_BUTTONFINISHCALIB,
        PANEL_BUTTONGO, PANEL_BUTTONSTOP, PANEL_BUTTONGETCF,     PANEL_BUTTONSENDCF, PANEL_BUTTONCONNECT,
        PANEL_POWER,    PANEL_SETVALUE,   PANEL_MAXDELTA,        PANEL_CFR,          PANEL_CFG,
        PANEL_CFB,      PANEL_RAWBARRED,  PANEL_CALBARBLUE,      PANEL_STATUS};
    DisplayPanel(panel());
    for (int control : controls) {
        popups.clear();
        QWidget* target = widget(control);
        if (auto* spin = qobject_cast<QSpinBox*>(target)) target = spin->findChild<QLineEdit*>();
        QTest::mouseClick(target, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
        ASSERT_EQ(popups.popups().size(), 1u) << "control " << control;
        EXPECT_EQ(popups.last()->title, "INFO!");
        EXPECT_GT(popups.last()->text.size(), 10u) << "control " << control;
    }
    EXPECT_TRUE(sensor.received().empty());
    EXPECT_FALSE(PanelWindow(calib::calibPanels.interfacepanel)->isVisible());
}

// A calculation does not look at STOP or the close box; once it ends, the sequence must not start
// polling behind a closed panel, or the program would never end.
TEST_F(SequencesTest, closingThePanelDuringACalculationEndsTheProgramAfterIt) {
    popups.setDefaultConfirm(1);
    QTimer::singleShot(0, qApp, [&] { press(PANEL_BUTTONCALCCF); });
    auto* closer = new QTimer(qApp);
    QObject::connect(closer, &QTimer::timeout, [&, closer] {
        if (count(ORDER_DATA) < 20) return;
        closer->stop();
        closer->deleteLater();
        PanelWindow(panel())->close();
    });
    closer->start(1);
    EXPECT_EQ(RunUserInterface(), 0);
    EXPECT_EQ(count(ORDER_DATA), calib::kCalcFrames);
    EXPECT_EQ(count(ORDER_SET_CF), 1);
    EXPECT_EQ(Program().transactionState.poll, 0);
}

// The same tool over RS-232: COM port 1 reaches the sensor's pseudo-terminal, unpaced so that the
// hundred frames of a calculation are quick.
class SerialSequencesTest : public SequencesTest {
protected:
    SimServerOptions serverOptions() override {
        SimServerOptions options;
        options.ptyPath = hue3::test::SimLinePath(dir);
        return options;
    }
    ProgramOptions startOptions() override {
        SetComPortDevice(1, hue3::test::SimLinePath(dir));
        ProgramOptions o;
        o.serialPort = 1;
        return o;
    }
    void TearDown() override {
        SequencesTest::TearDown();
        SetComPortDevice(1, "");
    }
};

TEST_F(SerialSequencesTest, timeoutAtFrame57FailsTheCalculationAndKeepsTheFactors) {
    setFactorBoxes(1111, 1222, 1333);
    server.setFaults(FaultPlan{.closeAfter = 57}); // the line goes silent after 57 answers
    popups.queueConfirm(1);
    press(PANEL_BUTTONCALCCF);

    EXPECT_EQ(count(ORDER_DATA), 57);
    ASSERT_EQ(popups.popups().size(), 3u);
    EXPECT_EQ(popups.popups()[1].title, "ATTENTION!");
    EXPECT_EQ(popups.popups()[1].text, "CALIBRATION FAILED!");
    // Then the unchanged factors go out and polling ends at its first frame.
    EXPECT_EQ(popups.popups()[2].text, calib::InfoTimeoutVer);
    EXPECT_EQ(factorBoxes(), (std::vector<int>{1111, 1222, 1333}));
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
    // Frame 57 was in the grey half of the blink: 55 to 59.
    EXPECT_EQ(attribute(PANEL_BUTTONCALCCF, ATTR_TEXT_BGCOLOR), 0xE0E0E0);
}

TEST_F(SequencesTest, strayBytesBehindFramesFailTheCalculationOverTcp) {
    expectStrayBytesFailTheCalculation();
}

// RS-232 at the line's own pace: the frames of a calculation come back to back.
class PacedSerialSequencesTest : public SerialSequencesTest {
protected:
    SimServerOptions serverOptions() override {
        SimServerOptions options = SerialSequencesTest::serverOptions();
        options.baud = 19200;
        return options;
    }
};

TEST_F(PacedSerialSequencesTest, strayBytesBehindFramesFailTheCalculationOverRs232) {
    expectStrayBytesFailTheCalculation();
}

// An open port with no sensor behind it: the writes go out without a word, the read-back times out.
TEST_F(SerialSequencesTest, finishWithoutAnsweringSensorReportsOnlyTheReads) {
    server.setFaults(FaultPlan{.noAnswer = true});
    press(PANEL_BUTTONFINISHCALIB);

    EXPECT_EQ(sensor.eeprom()[0], 250); // the writes reached the sensor
    ASSERT_EQ(popups.popups().size(), 2u);
    EXPECT_EQ(popups.popups()[0].text, calib::kFinishHelpText);
    // The read-back of the factors times out: the one report says that nothing is confirmed.
    EXPECT_NE(popups.popups()[1].text.find("THE CALIBRATION WAS NOT CONFIRMED AS STORED."), std::string::npos)
        << popups.popups()[1].text;
    EXPECT_NE(popups.popups()[1].text.find("did not answer"), std::string::npos);
    EXPECT_EQ(text(PANEL_STATUS), "TIMEOUT");
    std::string interfaceStatus;
    GetCtrlVal(calib::calibPanels.interfacepanel, INTERFACEP_STATUS, interfaceStatus);
    EXPECT_EQ(interfaceStatus, "CONNECTION FAILURE");
    EXPECT_EQ(attribute(PANEL_BUTTONFINISHCALIB, ATTR_TEXT_BGCOLOR), 0xE0E0E0);
    EXPECT_EQ(busyGroupDimmed(), (std::vector<int>(6, 0)));
}

TEST_F(SequencesTest, finishCutOffAtTheTenthWriteOverTcpStoresNothing) {
    expectFinishCutOffAtTheTenthWrite();
}

TEST_F(SerialSequencesTest, finishCutOffAtTheTenthWriteOverRs232StoresNothing) {
    expectFinishCutOffAtTheTenthWrite();
}

TEST_F(SequencesTest, finishCutBySensorAtTheTenthRowOverTcpIsReportedNotStored) {
    expectFinishCutBySensor(ORDER_ROW, 10, true);
}

TEST_F(SequencesTest, finishCutBySensorAtTheFactorsOverTcpIsReportedNotStored) {
    expectFinishCutBySensor(ORDER_SET_CF, 1, true);
}

TEST_F(SerialSequencesTest, finishCutBySensorAtTheTenthRowOverRs232IsReportedNotStored) {
    expectFinishCutBySensor(ORDER_ROW, 10, false);
}

TEST_F(SerialSequencesTest, finishCutBySensorAtTheFactorsOverRs232IsReportedNotStored) {
    expectFinishCutBySensor(ORDER_SET_CF, 1, false);
}

} // namespace
