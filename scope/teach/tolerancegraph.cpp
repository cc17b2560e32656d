#include "scope/teach/tolerancegraph.h"

#include "common/programstate.h"
#include "common/transactions.h"
#include "link/codec.h"
#include "rte/controls/graph.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"
#include "scope/params/parameterset.h"
#include "scope/teach/rowcolors.h"
#include "scope/teach/teachlogic.h"
#include "scope/teach/zoomview.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

namespace {

constexpr int kBorderLineColour = 0xA0A0A0;
constexpr int kCtoColumn = 3;

int Main() {
    return panels.panel;
}

// One circle in three strokes, each a little offset, so that the outline reads thicker.
void DrawCircle(int graph, double x, double y, double r, int colour) {
    PlotArc(Main(), graph, x - r, y - r, x + r, y + r, 0.0, 360.0, colour);
    PlotArc(Main(), graph, x - r + 0.025, y - r + 0.025, x + r + 0.025, y + r + 0.025, 0.0, 360.0, colour);
    PlotArc(Main(), graph, x - r + 0.05, y - r + 0.05, x + r + 0.005, y + r + 0.005, 0.0, 360.0, colour);
}

} // namespace

void ClearToleranceGraph() {
    DeleteGraphPlot(Main(), PANEL_GRAPHDATA1, VAL_ALL_PLOTS, VAL_IMMEDIATE_DRAW);
    int calcmode = 0;
    GetCtrlVal(Main(), PANEL_CALCMODE, calcmode);
    Program().paramVars.calcmode = static_cast<uint16_t>(calcmode);
    if (calcmode == 0)
        PlotXY(Main(), PANEL_GRAPHDATA1, shell.rampUp, shell.rampDown, 4096, kBorderLineColour);
}

void DrawToleranceCircles(int graph) {
    for (int row = 0; row < teachlogic::kRows; ++row) {
        const uint16_t* w = Program().paramVars.ctt[row];
        DrawCircle(graph, w[0], w[1], w[2], rowColours.colorArray[row]);
    }
}

int CBF_ButtonApplyFromAll(int, int, int event) {
    if (event == EVENT_COMMIT) {
        CloseZoomGraph();
        Program().transactionState.poll = 0;
        CopyPanelToVars();
        ClearToleranceGraph();
        DrawToleranceCircles(PANEL_GRAPHDATA1);
    }
    return HelpOnRightClick(event,
                            " Displays the graph with all the taught colors in the COLOR TEACH TABLE \n and "
                            "the corresponding tolerance circles (radius = CTO respectively siTO).");
}

int CBF_AutoAdjust(int, int, int event) {
    if (event == EVENT_COMMIT) {
        int maxcolno = 0;
        GetCtrlVal(Main(), PANEL_MAXCOLNO, maxcolno);
        for (int row = 0; row < maxcolno && row < teachlogic::kRows; ++row)
            SetTableCellVal(Main(), PANEL_TEACHTABLE, kCtoColumn, row + 1, 1);
        SetAxisScalingMode(Main(), PANEL_GRAPHDATA2, VAL_X_AXIS, VAL_MANUAL, 0, 10000);
        SetAxisScalingMode(Main(), PANEL_GRAPHDATA2, VAL_LEFT_YAXIS, VAL_MANUAL, 0, 10000);
        OpenZoomGraph();
        CopyPanelToVars();
        teachlogic::AutoAdjustTolerances(Program().paramVars.ctt, Program().paramVars.maxcolno);
        CopyVarsToPanel();
        RunZoomViewBusy();
    }
    return HelpOnRightClick(
        event, " Starts an automatic adjustment of the circle tolerances (radius = CTO or siTO) up "
               "to MAXCOL-No. \n The circles (CTO or siTO) can overlap, if an INT or M separation is "
               "granted. \n Maximum adjusted CTO or siTO (radius) is 200.");
}
