// SPDX-License-Identifier: Apache-2.0
// The mean-value teach panel against the simulated sensor: captures of the polled frames, their
// mean, TEACH TO TABLE, and the polling the panel starts or shares.
#include "common/core/programstate.h"
#include "scope/teach/meanvalue.h"
#include "voruvfixture.h"

namespace {

// Drives the mean-value panel through its buttons and cells and reads the results back from its
// controls. captureFrame puts chosen numbers into frameVars and presses CAPTURE, so the earlier
// tests need no polling. The last three tests run the real polling loop: a press that starts it
// returns only when the loop ends, so their actions are scheduled with after() before that press.
// Each of them also schedules a fallback that clears the poll flag, which lets a missed STOP end
// the loop.
class MeanValueTest : public SteadySceneTest {
protected:
    int tp() const { return panels.teachp; }
    // The values come in the order R, G, B, X, Y, INT, which is also the order of grid columns 1
    // to 6. They must be stored before the press, because CAPTURE takes the frame from frameVars.
    void captureFrame(const std::array<uint16_t, 6>& values) {
        FrameVars& f = frameVars;
        f.dataR = values[0], f.dataG = values[1], f.dataB = values[2];
        f.dataX = values[3], f.dataY = values[4], f.dataINT = values[5];
        press(TEACHP_BUTTONTPCAPTURE, tp());
    }
    int counter() { return value(TEACHP_DISPTPCOUNTER, tp()); }
    // Takes the row first, while cell() wants the column first. Both count from 1.
    int captured(int row, int column) { return cell(TEACHP_GRIDTPVALUES, column, row, tp()); }
    int mean(int column) { return cell(TEACHP_GRIDTPMEAN, column, 1, tp()); }
    // Teach rows count from 0 and table rows from 1, so teach row 7 is read from table row 8. The
    // words are X, Y, CTO, INT and ITO.
    std::vector<int> teachRow(int r) {
        std::vector<int> words;
        for (int c = 1; c <= 5; ++c)
            words.push_back(cell(PANEL_TEACHTABLE, c, r + 1));
        return words;
    }
};

TEST_F(MeanValueTest, hundredCapturesThenTheHundredAndFirstOverwritesTheLastRow) {
    for (int k = 1; k <= 101; ++k)
        captureFrame({static_cast<uint16_t>(k), 0, 0, 0, 0, 0});
    EXPECT_EQ(counter(), 100);
    EXPECT_EQ(captured(99, 1), 99);
    EXPECT_EQ(captured(100, 1), 101);
    // The frames 1 to 100 add up to 5050. Frame 101 replaces the 100 in the last row, so the sum
    // is 5051 and the mean 50.
    EXPECT_EQ(mean(1), (5050 - 100 + 101) / 100);
    int column = 0, row = 0;
    GetActiveTableCell(tp(), TEACHP_GRIDTPVALUES, column, row);
    EXPECT_EQ(row, 100);
}

TEST_F(MeanValueTest, undoRemovesTheLastFrameAndStopsAtZero) {
    captureFrame({0, 0, 0, 100, 200, 1});
    // The mean becomes X 105, Y 200, so both frames lie 5 away from it.
    captureFrame({0, 0, 0, 110, 200, 2});
    EXPECT_EQ(mean(6), 1) << "INT 1 and 2 give 1";
    EXPECT_EQ(value(TEACHP_DISPTPMAXDELTAXY, tp()), 5);
    press(TEACHP_BUTTONTPUNDO, tp());
    EXPECT_EQ(counter(), 1);
    // UNDO also blanks the row it gives up, besides lowering the counter.
    EXPECT_EQ(captured(2, 4), 0);
    EXPECT_EQ(mean(4), 100);
    EXPECT_EQ(value(TEACHP_DISPTPMAXDELTAXY, tp()), 0);
    press(TEACHP_BUTTONTPUNDO, tp());
    // This press comes at counter 0, which must stay 0.
    press(TEACHP_BUTTONTPUNDO, tp());
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(captured(1, 4), 0) << "UNDO at 0 clears row 1";
    EXPECT_EQ(mean(4), 0);
}

TEST_F(MeanValueTest, typedCellsEnterTheMeanOnlyWithinTheCounter) {
    captureFrame({0, 0, 0, 100, 100, 1000});
    editCell(TEACHP_GRIDTPVALUES, 4, 1, 300, tp()); // the user corrects the captured X
    EXPECT_EQ(mean(4), 300);
    // Had row 2 been counted, the mean of 300 and 900 would be 600.
    editCell(TEACHP_GRIDTPVALUES, 4, 2, 900, tp()); // a row beyond the counter
    EXPECT_EQ(mean(4), 300);
    EXPECT_EQ(counter(), 1);
}

TEST_F(MeanValueTest, resetClearsTheTableTheMeanAndTheDeviations) {
    captureFrame({1, 2, 3, 100, 100, 1000});
    // The two frames leave deviations of 20 in X and 50 in INT, so the zeros expected below can
    // only come from the reset.
    captureFrame({1, 2, 3, 140, 100, 1100});
    press(TEACHP_BUTTONTPRESETTABLE, tp());
    EXPECT_EQ(counter(), 0);
    for (int c = 1; c <= 6; ++c) {
        EXPECT_EQ(captured(1, c), 0);
        EXPECT_EQ(captured(2, c), 0);
        EXPECT_EQ(mean(c), 0);
    }
    EXPECT_EQ(value(TEACHP_DISPTPMAXDELTAXY, tp()), 0);
    EXPECT_EQ(value(TEACHP_DISPTPMAXDELTAINT, tp()), 0);
}

TEST_F(MeanValueTest, teachToTableWritesTheMeanWithTolerancesByRingAndEvalmode) {
    captureFrame({0, 0, 0, 1000, 2000, 1500});
    // Each frame is (3, 4) from the mean in X/Y, which gives the distance 5.
    captureFrame({0, 0, 0, 1006, 2008, 1520}); // mean 1003, 2004, 1510; deltas 5 and 10
    const struct {
        int ctoWith, itoWith, evalmode;
        int cto, ito;
    } cases[] = {
        {0, 0, 0, 100, 200}, // the values
        {1, 1, 0, 5, 10},    // the deviations
        {2, 2, 1, 105, 210}, // both
        {3, 3, 0, 77, 88},   // no change
        {1, 1, 2, 40, 10},   // EVALMODE 2 fixes CTO at 40
    };
    SetCtrlVal(tp(), TEACHP_TPVALUECTO, 100);
    SetCtrlVal(tp(), TEACHP_TPVALUEITO, 200);
    SetCtrlVal(tp(), TEACHP_TPROWNO, 7);
    for (const auto& c : cases) {
        // Both tolerances are put back before each case. Without this the "no change" case would
        // find the 105 and 210 of the case before it.
        SetTableCellVal(panels.panel, PANEL_TEACHTABLE, 3, 8, 77);
        SetTableCellVal(panels.panel, PANEL_TEACHTABLE, 5, 8, 88);
        SetCtrlVal(panels.panel, PANEL_EVALMODE, c.evalmode);
        choose(TEACHP_TPTEACHCTOWITH, c.ctoWith, tp());
        choose(TEACHP_TPTEACHITOWITH, c.itoWith, tp());
        press(TEACHP_BUTTONTPTEACHTOTABLE, tp());
        EXPECT_EQ(teachRow(7), (std::vector<int>{1003, 2004, c.cto, 1510, c.ito}))
            << "rings " << c.ctoWith << "/" << c.itoWith << " EVALMODE " << c.evalmode;
    }
    // Teaching leaves the row number alone, so all the cases write to the same row.
    EXPECT_EQ(value(TEACHP_TPROWNO, tp()), 7);
}

TEST_F(MeanValueTest, panelStartsGoWhenNothingPollsAndCloseLeavesItPolling) {
    sensor.clearReceived();
    // Starts as true so that the test fails if the scheduled CLOSE does not run.
    bool visibleAfterClose = true;
    int pollAfterClose = 0;
    std::size_t framesAtClose = 0, framesAtStop = 0;
    after(300, [&] {
        press(TEACHP_BUTTONTPCAPTURE, tp()); // the newest frame of the loop the panel started
        press(TEACHP_BUTTONTPCLOSE, tp());
        visibleAfterClose = PanelWindow(tp())->isVisible();
        pollAfterClose = Program().transactionState.poll;
        framesAtClose = receivedOrders().size();
    });
    after(900, [&] {
        EXPECT_EQ(attribute(PANEL_BUTTONGO, ATTR_DIMMED), 1) << "GO's busy state while it polls";
        framesAtStop = receivedOrders().size();
        press(PANEL_BUTTONSTOP);
    });
    unlessDoneAfter(5000, [&] { Program().transactionState.poll = 0; });
    press(PANEL_BUTTONTEACHMEANVAL); // returns when the loop ends
    EXPECT_FALSE(visibleAfterClose);
    EXPECT_EQ(pollAfterClose, 1);
    EXPECT_GE(framesAtClose, 1u) << "the panel started the polling";
    // More orders after CLOSE than at CLOSE show that the loop really went on, beyond the flag
    // merely staying set.
    EXPECT_GT(framesAtStop, framesAtClose) << "CLOSE left it polling";
    EXPECT_EQ(counter(), 1);
    EXPECT_GT(captured(1, 6), 0) << "a captured live frame";
    EXPECT_EQ(attribute(PANEL_BUTTONGO, ATTR_DIMMED), 0);
}

TEST_F(MeanValueTest, openingThePanelWhileGoPollsStartsNoSecondLoop) {
    bool returnedAtOnce = false;
    after(200, [&] {
        const double start = Timer();
        press(PANEL_BUTTONTEACHMEANVAL);
        // A second, nested loop would hold the press until STOP at 500 ms, about 300 ms later,
        // which is over the 0.2 s limit.
        returnedAtOnce = Timer() - start < 0.2;
    });
    after(500, [&] { press(PANEL_BUTTONSTOP); });
    unlessDoneAfter(5000, [&] { Program().transactionState.poll = 0; });
    press(PANEL_BUTTONGO);
    EXPECT_TRUE(returnedAtOnce) << "the panel shares GO's loop";
    EXPECT_TRUE(PanelWindow(tp())->isVisible());
}

TEST_F(MeanValueTest, meanOfCapturedLiveFramesTaughtAndSentIsWhatTheSensorHolds) {
    after(250, [&] {
        for (int i = 0; i < 3; ++i)
            press(TEACHP_BUTTONTPCAPTURE, tp());
        SetCtrlVal(tp(), TEACHP_TPROWNO, 4);
        press(TEACHP_BUTTONTPTEACHTOTABLE, tp());
        // STOP comes last, so three captures and the taught row are in place when the press that
        // opened the panel returns.
        press(PANEL_BUTTONSTOP);
    });
    unlessDoneAfter(5000, [&] { Program().transactionState.poll = 0; });
    press(PANEL_BUTTONTEACHMEANVAL);
    ASSERT_EQ(counter(), 3);
    const auto taught = teachRow(4);
    EXPECT_EQ(taught[0], frameVars.dataX) << "noise-free scene: the mean is the frame";
    EXPECT_EQ(taught[3], frameVars.dataINT);
    press(PANEL_BUTTONSEND);
    const ImageWords ram = sensor.ram();
    // The image has 16 parameter words and then 6 words per teach row, so row 4 starts at word 40.
    // Only its first five words are compared, being the ones the table shows.
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(ram[16 + 6 * 4 + c], taught[c]) << "word " << c;
}

} // namespace
