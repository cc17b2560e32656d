// SPDX-License-Identifier: Apache-2.0
#include "scope/teach/tolerancebuttons.h"

#include "common/core/programstate.h"
#include "rte/controls/graph.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"
#include "scope/params/parameterset.h"
#include "scope/teach/teachlogic.h"
#include "scope/teach/tolerancegraph.h"
#include "scope/teach/zoomview.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

namespace {

// Brings the tolerances of the teach table onto the graphs. Both buttons have to copy the panel
// into paramVars before they use ctt, because edits live in the table until then. APPLY FROM ALL
// draws and returns, while AUTO ADJUST changes the CTOs and then stays in the zoom view's polling
// loop.
constexpr int kCtoColumn = 3;

int Main() {
    return panels.panel;
}

} // namespace

int CBF_ButtonApplyFromAll(int, int, int event) {
    if (event == EVENT_COMMIT) {
        CloseZoomGraph();
        // Ends a running poll loop before the graph is redrawn.
        Program().transactionState.poll = 0;
        CopyPanelToVars();
        // Has to come before the circles, since it deletes all plots of the graph.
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
        // Sets the start value 1 that the adjustment expects. It is written to the table and so
        // must come before CopyPanelToVars, which carries it into ctt; the second test stops at
        // the last of the 31 rows.
        for (int row = 0; row < maxcolno && row < teachlogic::kRows; ++row)
            SetTableCellVal(Main(), PANEL_TEACHTABLE, kCtoColumn, row + 1, 1);
        SetAxisScalingMode(Main(), PANEL_GRAPHDATA2, VAL_X_AXIS, VAL_MANUAL, 0, 10000);
        SetAxisScalingMode(Main(), PANEL_GRAPHDATA2, VAL_LEFT_YAXIS, VAL_MANUAL, 0, 10000);
        OpenZoomGraph();
        CopyPanelToVars();
        teachlogic::AutoAdjustTolerances(Program().paramVars.ctt, Program().paramVars.maxcolno);
        // RunZoomView copies the panel into the variables again, so without this step the adjusted
        // CTOs would be overwritten by the 1s still in the table.
        CopyVarsToPanel();
        RunZoomViewBusy();
    }
    return HelpOnRightClick(
        event, " Starts an automatic adjustment of the circle tolerances (radius = CTO or siTO) up "
               "to MAXCOL-No. \n The circles (CTO or siTO) can overlap, if an INT or M separation is "
               "granted. \n Maximum adjusted CTO or siTO (radius) is 200.");
}
