// SPDX-License-Identifier: Apache-2.0
#include "scope/teach/zoomview.h"

#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "link/codec.h"
#include "rte/controls/graph.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"
#include "scope/busystate.h"
#include "scope/live/livedisplay.h"
#include "scope/live/livequality.h"
#include "scope/params/parameterset.h"
#include "scope/teach/teachlogic.h"
#include "scope/teach/tolerancegraph.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs the close-up of the taught colours. RunZoomView fixes the box and draws the circles once,
// then hands ShowZoomFrame to the polling loop, which fits the axes to each live point. The loop
// and the graph's clicks meet in the poll flag: clearing it ends the view's run. Opening and
// closing only change which graph lies in front and do not start or stop polling.
int Main() {
    return panels.panel;
}

// Computed once per start of the view; the axes follow it and the live point.
teachlogic::Box g_box{0, 10000, 0, 10000};

void ShowZoomFrame() {
    // Comes first, so that the point read from frameVars below belongs to the current frame.
    CopyDatatoVars();
    DisplayData();
    const int x = frameVars.dataX, y = frameVars.dataY;
    const teachlogic::Axes axes = teachlogic::ZoomAxes(g_box, x, y);
    SetAxisScalingMode(Main(), PANEL_GRAPHDATA2, VAL_X_AXIS, VAL_MANUAL, axes.xLow, axes.xHigh);
    SetAxisScalingMode(Main(), PANEL_GRAPHDATA2, VAL_LEFT_YAXIS, VAL_MANUAL, axes.yLow, axes.yHigh);
    SetGraphCursor(Main(), PANEL_GRAPHDATA2, 1, x, y);
}

} // namespace

void OpenZoomGraph() {
    // Plane 0 is the front, so the zoom graph covers the tolerance graph; plane 1 puts it behind.
    SetCtrlAttribute(Main(), PANEL_GRAPHDATA2, ATTR_ZPLANE_POSITION, 0);
}

void CloseZoomGraph() {
    SetCtrlAttribute(Main(), PANEL_GRAPHDATA2, ATTR_ZPLANE_POSITION, 1);
}

int ReadoutFromCursor(double coordinate) {
    // The axes reach 25 units beyond the taught box, so a cursor can be dragged below 0; a colour
    // coordinate cannot be negative, and the teach row keeps unsigned words.
    return static_cast<int>(std::clamp(std::trunc(coordinate), 0.0, 65535.0));
}

void RunZoomView() {
    Program().transactionState.poll = 0;
    CopyPanelToVars();
    DeleteGraphPlot(Main(), PANEL_GRAPHDATA2, VAL_ALL_PLOTS, VAL_DELAYED_DRAW);
    // Needs the ctt just copied from the panel. Later edits of the table do not move the box until
    // the view is started again.
    g_box = teachlogic::TaughtCirclesBox(Program().paramVars.ctt);
    DrawToleranceCircles(PANEL_GRAPHDATA2);
    ResetLiveQuality();
    // Returns only when the poll flag is cleared, so the code after a call of RunZoomView runs
    // when the view has stopped.
    PollDataFrames(ShowZoomFrame);
}

void RunZoomViewBusy() {
    SetButtonsDimmed(1);
    // The buttons stay dimmed for the whole run and come back when the loop ends.
    RunZoomView();
    SetButtonsDimmed(0);
}

int CBF_ButtonZoom(int, int, int event) {
    if (event == EVENT_COMMIT) {
        // The graph must come to the front first, because the next call does not return while the
        // view is polling.
        OpenZoomGraph();
        RunZoomViewBusy();
    }
    return HelpOnRightClick(
        event, " Zoom the graph with the taught colors the corresponding \n tolerance circle and "
               "the current X/Y respectively s/i. \n Left mouse click stops data transfer "
               "(start again with ZOOM). \n Right mouse click closes the ZOOM GRAPH.");
}

int CBF_GraphData2(int panel, int control, int event) {
    switch (event) {
    case EVENT_LEFT_CLICK:
        Program().transactionState.poll = 0;
        break;
    case EVENT_RIGHT_CLICK:
        Program().transactionState.poll = 0;
        CloseZoomGraph();
        break;
    // A dragged cursor writes its place into the X and Y readouts, which TEACH DATA TO reads, so a
    // point picked in the graph can be taught.
    case EVENT_VAL_CHANGED: {
        double x = 0.0, y = 0.0;
        GetGraphCursor(panel, control, 1, x, y);
        SetCtrlVal(Main(), PANEL_DISPX, ReadoutFromCursor(x));
        SetCtrlVal(Main(), PANEL_DISPY, ReadoutFromCursor(y));
        break;
    }
    default:
        break;
    }
    return 0;
}
