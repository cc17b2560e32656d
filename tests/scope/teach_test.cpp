// SPDX-License-Identifier: Apache-2.0
// Teaching colours against the simulated sensor: TEACH DATA TO, RESET TABLE, the row colours, the
// tolerance graph with APPLY FROM ALL and AUTO ADJUST, and the zoom view.
#include "common/core/programstate.h"
#include "rte/controls/graph.h"
#include "rte/controls/graphcontrol.h"
#include "scope/live/livedisplay.h"
#include "scope/teach/rowcolors.h"
#include "scope/teach/teachlogic.h"
#include "scope/teach/zoomview.h"
#include "voruvfixture.h"

#include <QLabel>
#include <QTest>

namespace {

constexpr int kCircleStrokes = 3;
// With 31 rows this makes 93 plots, the number the tests expect on the zoom graph; the tolerance
// graph may carry a border line on top.
constexpr int kAllCircles = teachlogic::kRows * kCircleStrokes;

// Rows are counted from 0 to 30 in the helpers, as in teachlogic, while table cells are counted
// from 1, so each row access adds 1. GO, the zoom view and AUTO ADJUST poll inside press(), so a
// test has to schedule whatever ends the polling before it presses the button.
class TeachTest : public SteadySceneTest {
protected:
    // GO for a few frames, then STOP: the readouts and frame variables hold the live colour.
    void pollAFewFrames() {
        // Scheduled first because the press of GO returns only when polling has ended; in the
        // opposite order STOP would never be reached.
        after(300, [&] { press(PANEL_BUTTONSTOP); });
        press(PANEL_BUTTONGO);
        // Callers build their expected rows from frameVars, so an intensity of zero must fail here
        // and not pass later as a matching value.
        ASSERT_GT(frameVars.dataINT, 0);
    }
    // The words go into columns 1 to 5 in the order X, Y, CTO, INT, ITO. A shorter list leaves the
    // remaining columns as they were.
    void setRow(int row, std::initializer_list<int> words) {
        int c = 1;
        for (int w : words)
            SetTableCellVal(panels.panel, PANEL_TEACHTABLE, c++, row + 1, w);
    }
    // Reads back in the order setRow() writes, so index 3 of the result is INT from column 4.
    std::vector<int> row(int r) {
        std::vector<int> words;
        for (int c = 1; c <= 5; ++c)
            words.push_back(cell(PANEL_TEACHTABLE, c, r + 1));
        return words;
    }
    int rowColourCell(int r) {
        // No RGB colour is -1, so a read that leaves the variable unset cannot match an expected
        // colour.
        int colour = -1;
        GetTableCellBgColor(panels.panel, PANEL_TEACHTABLE, 6, r + 1, colour);
        return colour;
    }
    int plots(int graph) {
        int n = -1;
        GetGraphPlotCount(panels.panel, graph, n);
        return n;
    }
    GraphControl* zoomGraph() { return qobject_cast<GraphControl*>(widget(panels.panel, PANEL_GRAPHDATA2)); }
    // Qt paints siblings in the order of the parent's child list, so the graph that comes later
    // lies on top. The comparison needs both graphs under the same parent.
    bool zoomInFront() {
        QWidget* tolerance = widget(panels.panel, PANEL_GRAPHDATA1);
        QWidget* zoom = zoomGraph();
        const auto& siblings = tolerance->parent()->children();
        return siblings.indexOf(zoom) > siblings.indexOf(tolerance);
    }
    void axes(double& xLow, double& xHigh, double& yLow, double& yHigh) {
        int mode = 0;
        GetAxisScalingMode(panels.panel, PANEL_GRAPHDATA2, VAL_X_AXIS, mode, xLow, xHigh);
        GetAxisScalingMode(panels.panel, PANEL_GRAPHDATA2, VAL_LEFT_YAXIS, mode, yLow, yHigh);
    }
    void clickZoomGraph(Qt::MouseButton button) {
        QTest::mouseClick(zoomGraph(), button, {}, zoomGraph()->rect().center());
    }
};

TEST_F(TeachTest, teachDataToWritesTheLiveColourWithTolerancesByModeAndStepsNoUpToThirty) {
    pollAFewFrames();
    // EVALMODE 2 gives a CTO of 40 and the others 100; PMODE 1 gives an ITO of 20 and PMODE 0 one
    // of 100. The three cases vary both so that neither tolerance can be taken from the wrong
    // mode.
    const struct {
        int evalmode, pmode, cto, ito;
    } modes[] = {{2, 0, 40, 100}, {0, 1, 100, 20}, {1, 0, 100, 100}};
    for (const auto& m : modes) {
        SetCtrlVal(panels.panel, PANEL_EVALMODE, m.evalmode);
        SetCtrlVal(panels.panel, PANEL_PMODE, m.pmode);
        // From 29 the first press teaches row 29 and steps to 30; the second teaches row 30 and
        // has to stay there, as it is the last row.
        SetCtrlVal(panels.panel, PANEL_NO, 29);
        press(PANEL_BUTTONTEACHDATATO);
        press(PANEL_BUTTONTEACHDATATO);
        const std::vector<int> expected{frameVars.dataX, frameVars.dataY, m.cto, frameVars.dataINT, m.ito};
        EXPECT_EQ(row(29), expected) << "EVALMODE " << m.evalmode;
        EXPECT_EQ(row(30), expected) << "EVALMODE " << m.evalmode;
        EXPECT_EQ(value(PANEL_NO), 30);
    }

    // Without auto increment No.: stays and the same row is taught again.
    SetCtrlVal(panels.panel, PANEL_INC, 0);
    SetCtrlVal(panels.panel, PANEL_NO, 4);
    // A value typed into the readout tells the two sources apart: X is taught from the readout, so
    // 700 must arrive in the row.
    SetCtrlVal(panels.panel, PANEL_DISPX, 700);
    press(PANEL_BUTTONTEACHDATATO);
    EXPECT_EQ(value(PANEL_NO), 4);
    EXPECT_EQ(row(4)[0], 700);
    // INT comes from the frame, not from its readout.
    SetCtrlVal(panels.panel, PANEL_DISPINT, 5);
    press(PANEL_BUTTONTEACHDATATO);
    EXPECT_EQ(row(4)[3], frameVars.dataINT);
}

TEST_F(TeachTest, taughtRowTakesTheMeasuredColourOnlyWithTheSwitchOn) {
    pollAFewFrames();
    // If the measured colour equalled the default of row 3, the checks below would pass without
    // anything having been written.
    ASSERT_NE(frameVars.dataRGB, rowColours.colorArray[3]);
    SetCtrlVal(panels.panel, PANEL_NO, 3);
    press(PANEL_BUTTONTEACHDATATO); // the switch starts on
    EXPECT_EQ(rowColours.colorArray[3], frameVars.dataRGB);
    EXPECT_EQ(rowColourCell(3), frameVars.dataRGB);
    EXPECT_EQ(rowColourCell(4), teachlogic::DefaultRowColour(4)) << "the incremented No. keeps its colour";

    press(SRCP_MEASUREDCOLOR, panels.srcp); // off
    SetCtrlVal(panels.panel, PANEL_NO, 5);
    press(PANEL_BUTTONTEACHDATATO);
    EXPECT_EQ(rowColourCell(5), teachlogic::DefaultRowColour(5));
}

TEST_F(TeachTest, rowColourPanelSetsAnyRowAndTheSwitchDimsItsControlsAndShowsThePatch) {
    press(PANEL_BUTTONCOLOR);
    EXPECT_TRUE(PanelWindow(panels.srcp)->isVisible());
    for (int c : {SRCP_ROW, SRCP_COLOR, SRCP_BUTTONSETROWCOLOR})
        EXPECT_EQ(attribute(c, ATTR_DIMMED, panels.srcp), 1) << "switch on at start";

    press(SRCP_MEASUREDCOLOR, panels.srcp);
    for (int c : {SRCP_ROW, SRCP_COLOR, SRCP_BUTTONSETROWCOLOR})
        EXPECT_EQ(attribute(c, ATTR_DIMMED, panels.srcp), 0);
    EXPECT_EQ(attribute(PANEL_COLORPATCH, ATTR_VISIBLE), 0);

    // First, a middle and last row. Adding the row number gives each its own colour, for example
    // 0x123467 for row 17, so a colour left from the previous round is noticed.
    for (int r : {0, 17, 30}) {
        enter(SRCP_ROW, r, panels.srcp);
        SetCtrlVal(panels.srcp, SRCP_COLOR, 0x123456 + r);
        press(SRCP_BUTTONSETROWCOLOR, panels.srcp);
        EXPECT_EQ(rowColourCell(r), 0x123456 + r);
        EXPECT_EQ(rowColours.colorArray[r], 0x123456 + r);
    }
    // The colour array is longer than the table; the entries behind the last row must keep their
    // defaults when rows are coloured.
    for (int k = teachlogic::kRows; k < teachlogic::kColorArraySize; ++k)
        EXPECT_EQ(rowColours.colorArray[k], teachlogic::DefaultRowColour(k)) << "entry " << k;

    press(SRCP_MEASUREDCOLOR, panels.srcp);
    EXPECT_EQ(attribute(PANEL_COLORPATCH, ATTR_VISIBLE), 1);
    EXPECT_EQ(attribute(SRCP_BUTTONSETROWCOLOR, ATTR_DIMMED, panels.srcp), 1);
}

TEST_F(TeachTest, resetTableSetsEveryWordToOneAndKeepsRowColoursAndGroups) {
    SetRowColor(2, 0x00FFAA);
    // Column 1 of the third table row belongs to row 2, the same row whose colour is set above, so
    // one row shows that both survive the reset.
    SetTableCellVal(panels.pgroup, PGROUP_GROUPTABLE, 1, 3, 4);
    // Any number but 0 would do: it makes the step back to 0 visible.
    SetCtrlVal(panels.panel, PANEL_NO, 12);
    setRow(2, {900, 800, 50, 2000, 100});
    press(PANEL_BUTTONRESETTABLE);
    EXPECT_EQ(value(PANEL_NO), 0);
    for (int r = 0; r < teachlogic::kRows; ++r)
        EXPECT_EQ(row(r), (std::vector<int>{1, 1, 1, 1, 1})) << "row " << r;
    EXPECT_EQ(rowColourCell(2), 0x00FFAA);
    EXPECT_EQ(cell(PGROUP_GROUPTABLE, 1, 3, panels.pgroup), 4);
}

TEST_F(TeachTest, applyFromAllEndsPollingAndDrawsAllThirtyOneRowsInThreeStrokes) {
    // CALCMODE 0 adds one border line to the circles, 93 + 1 = 94 plots; CALCMODE 1 leaves it at
    // 93.
    const struct { int calcmode, borderLines; } cases[] = {{0, 1}, {1, 0}};
    for (const auto& c : cases) {
        SetCtrlVal(panels.panel, PANEL_CALCMODE, c.calcmode);
        // Opened beforehand so that the last check of the round proves that APPLY FROM ALL brought
        // the tolerance graph back to the front.
        OpenZoomGraph();
        after(200, [&] { press(PANEL_BUTTONAPPLYFROMALL); });
        // A backstop: should APPLY FROM ALL fail to end the loop, STOP does, and the test fails on
        // its checks instead of hanging.
        unlessDoneAfter(3000, [&] { press(PANEL_BUTTONSTOP); });
        press(PANEL_BUTTONGO); // returns once APPLY FROM ALL has ended the loop
        EXPECT_EQ(Program().transactionState.poll, 0);
        EXPECT_EQ(plots(PANEL_GRAPHDATA1), kAllCircles + c.borderLines) << "CALCMODE " << c.calcmode;
        EXPECT_FALSE(zoomInFront());
    }
}

TEST_F(TeachTest, autoAdjustGrowsTheActiveRowsThenZoomsUntilALeftClick) {
    press(PANEL_BUTTONRESETTABLE);
    // Rows 0 and 1 are 11 apart. The old CTO of 77 is dropped and both grow from 1; at 5 and 5
    // there is still a gap, row 0 goes first to 6, and 6 + 5 = 11 stops both.
    setRow(0, {1000, 1000, 77, 2000, 100});
    setRow(1, {1011, 1000, 77, 2000, 100});
    setRow(2, {1005, 1000, 77, 2000, 100}); // inactive: keeps its CTO and blocks nobody
    SetCtrlVal(panels.panel, PANEL_MAXCOLNO, 2);
    after(400, [&] { clickZoomGraph(Qt::LeftButton); });
    unlessDoneAfter(5000, [&] { press(PANEL_BUTTONSTOP); });
    const double start = Timer();
    press(PANEL_BUTTONAUTOADJUST);
    // The click comes after 0.4 s and the backstop after 5 s, so staying below 2 s shows that the
    // click ended the polling.
    EXPECT_LT(Timer() - start, 2.0);
    EXPECT_EQ(cell(PANEL_TEACHTABLE, 3, 1), 6);
    EXPECT_EQ(cell(PANEL_TEACHTABLE, 3, 2), 5);
    EXPECT_EQ(cell(PANEL_TEACHTABLE, 3, 3), 77);
    // The adjusted tolerance has to reach the program's parameters as well as the table on the
    // panel.
    EXPECT_EQ(Program().paramVars.ctt[0][2], 6);
    // The zoom view polled and stays open with its circles; the busy state is over.
    EXPECT_TRUE(zoomInFront());
    EXPECT_EQ(plots(PANEL_GRAPHDATA2), kAllCircles);
    EXPECT_EQ(attribute(PANEL_BUTTONGO, ATTR_DIMMED), 0);
    EXPECT_EQ(Program().transactionState.poll, 0);
}

TEST_F(TeachTest, zoomFollowsTheLivePointSquareAroundTheCirclesAndTheCursorMarksIt) {
    press(PANEL_BUTTONRESETTABLE);
    setRow(0, {1000, 1000, 100, 2000, 100});
    after(400, [&] { clickZoomGraph(Qt::LeftButton); });
    unlessDoneAfter(5000, [&] { press(PANEL_BUTTONSTOP); });
    // Cleared right before the zoom starts, so the orders counted afterwards come from its own
    // polling.
    sensor.clearReceived();
    press(PANEL_BUTTONZOOM);
    EXPECT_GE(receivedOrders().size(), 4u);
    EXPECT_TRUE(zoomInFront());

    double xLow, xHigh, yLow, yHigh;
    axes(xLow, xHigh, yLow, yHigh);
    const double x = frameVars.dataX, y = frameVars.dataY;
    EXPECT_DOUBLE_EQ(xHigh - xLow, yHigh - yLow) << "square";
    // The circle around 1000 with CTO 100 spans 900 to 1100. The live point widens that span if it
    // lies outside, and a margin of 25 is added on each side. These are bounds only, because
    // squaring may push an axis further out.
    EXPECT_LE(xLow, std::min(900.0, x) - 25);
    EXPECT_GE(xHigh, std::max(1100.0, x) + 25);
    EXPECT_LE(yLow, std::min(900.0, y) - 25);
    EXPECT_GE(yHigh, std::max(1100.0, y) + 25);
    const auto expected = teachlogic::ZoomAxes({900, 1100, 900, 1100}, frameVars.dataX, frameVars.dataY);
    EXPECT_EQ(xLow, expected.xLow);
    EXPECT_EQ(yHigh, expected.yHigh);
}

TEST_F(TeachTest, cursorDraggedInTheStoppedZoomIsWhatTeachDataToTeaches) {
    after(300, [&] { clickZoomGraph(Qt::LeftButton); });
    unlessDoneAfter(5000, [&] { press(PANEL_BUTTONSTOP); });
    press(PANEL_BUTTONZOOM);

    // Readouts drop the fraction, 812.7 becoming 812, and do not go below zero, so -12.5 shows as
    // 0.
    const struct {
        double x, y;
        int readoutX, readoutY;
    } drags[] = {{812.7, 903.2, 812, 903}, {-12.5, 40.9, 0, 40}};
    for (const auto& d : drags) {
        zoomGraph()->setCursorPosition(0, {d.x, d.y});
        emit zoomGraph()->cursorMoved(0); // as a drag by the user reports it
        EXPECT_EQ(value(PANEL_DISPX), d.readoutX);
        EXPECT_EQ(value(PANEL_DISPY), d.readoutY);
    }
    SetCtrlVal(panels.panel, PANEL_NO, 9);
    // The last drag left 0 and 40 in the readouts, so the position to be taught is entered again.
    SetCtrlVal(panels.panel, PANEL_DISPX, 812);
    SetCtrlVal(panels.panel, PANEL_DISPY, 903);
    press(PANEL_BUTTONTEACHDATATO);
    EXPECT_EQ(row(9)[0], 812);
    EXPECT_EQ(row(9)[1], 903);
    EXPECT_FALSE(zoomInFront()) << "TEACH DATA TO closes the zoom graph";
}

TEST_F(TeachTest, rightClickStopsAndClosesTheZoomAndTheOtherCommandsCloseIt) {
    after(300, [&] { clickZoomGraph(Qt::RightButton); });
    unlessDoneAfter(5000, [&] { press(PANEL_BUTTONSTOP); });
    press(PANEL_BUTTONZOOM);
    EXPECT_EQ(Program().transactionState.poll, 0);
    EXPECT_FALSE(zoomInFront());
    EXPECT_TRUE(popups.popups().empty()) << "no help popup on the zoom graph";

    for (int command : {PANEL_BUTTONRESETTABLE, PANEL_BUTTONAPPLYFROMALL, PANEL_BUTTONGO}) {
        OpenZoomGraph();
        // GO alone needs a STOP: it polls until stopped, whereas the other two commands return by
        // themselves.
        if (command == PANEL_BUTTONGO) after(150, [&] { press(PANEL_BUTTONSTOP); });
        press(command);
        EXPECT_FALSE(zoomInFront()) << "command " << command;
    }
}

TEST_F(TeachTest, zoomStartedInsideGoTakesThePollingOverAndBothEndTogether) {
    // The zoom view started between two frames of GO (where the loop serves callbacks) ends GO's
    // loop and runs its own; one click ends both.
    int zoomRuns = 0;
    // Runs inside GO's loop, so RunZoomView() is nested in the press of GO below, which can return
    // only after the zoom view has ended.
    after(200, [&] {
        ++zoomRuns;
        OpenZoomGraph();
        RunZoomView();
    });
    after(600, [&] { clickZoomGraph(Qt::LeftButton); });
    // Clears the poll state directly as a backstop, which ends the polling whichever of the two
    // loops is running.
    unlessDoneAfter(5000, [&] { Program().transactionState.poll = 0; });
    const double start = Timer();
    press(PANEL_BUTTONGO);
    EXPECT_EQ(zoomRuns, 1);
    EXPECT_LT(Timer() - start, 2.0);
    EXPECT_EQ(Program().transactionState.poll, 0);
    EXPECT_EQ(plots(PANEL_GRAPHDATA2), kAllCircles);
    QPointF cursor;
    ASSERT_TRUE(zoomGraph()->cursorPosition(0, cursor));
}

TEST_F(TeachTest, sensorReportsTheTaughtRowAsColourNumberAfterSend) {
    pollAFewFrames();
    EXPECT_EQ(frameVars.dataCOL, 255) << "the target is not taught yet";
    // Resets the other rows to ones so that the colour taught next is the one row that can match
    // the target.
    press(PANEL_BUTTONRESETTABLE);
    SetCtrlVal(panels.panel, PANEL_NO, 2);
    press(PANEL_BUTTONTEACHDATATO);
    // The number counts active rows from row 0, so 3 is the smallest value that includes row 2.
    SetCtrlVal(panels.panel, PANEL_MAXCOLNO, 3);
    press(PANEL_BUTTONSEND);
    // The sensor assigns the colour number, so new frames are needed after SEND before the readout
    // can change.
    pollAFewFrames();
    EXPECT_EQ(frameVars.dataCOL, 2);
    EXPECT_EQ(value(PANEL_DISPCOL), 2);
}

TEST_F(TeachTest, powerReadFromTheSensorShowsOnTheSliderAndItsNumber) {
    ImageWords words = sensor.ram();
    // Word 0 of the sensor's memory holds the power, which GET brings to the slider.
    words[0] = 600;
    setSensorWords(words);
    press(PANEL_BUTTONGET);
    EXPECT_EQ(value(PANEL_POWER), 600);
    auto* number = PanelWindow(panels.panel)->findChild<QLabel*>("powervalue");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text(), "600");
    // The number beside the slider must follow user input too, not only values read from the
    // sensor.
    enter(PANEL_POWER, 321);
    EXPECT_EQ(number->text(), "321");
}

} // namespace
