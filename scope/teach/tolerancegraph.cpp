// SPDX-License-Identifier: Apache-2.0
#include "scope/teach/tolerancegraph.h"

#include "common/core/programstate.h"
#include "link/codec.h"
#include "rte/controls/graph.h"
#include "rte/panels/userint.h"
#include "scope/teach/rowcolors.h"
#include "scope/teach/teachlogic.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

namespace {

// Draws the colour plane from paramVars.ctt and the row colour array, without reading the teach
// table itself. A caller must copy the panel into ctt beforehand, and clear before drawing if old
// circles are to go.
constexpr int kBorderLineColour = 0xA0A0A0;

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
    // Stores the mode shown on the panel at once, so paramVars agrees with the graph even when the
    // caller has not copied the whole panel.
    Program().paramVars.calcmode = static_cast<uint16_t>(calcmode);
    if (calcmode == 0)
        PlotXY(Main(), PANEL_GRAPHDATA1, shell.rampUp, shell.rampDown, 4096, kBorderLineColour);
}

void DrawToleranceCircles(int graph) {
    for (int row = 0; row < teachlogic::kRows; ++row) {
        // The first three words of a row are X, Y and CTO, used here as centre and radius. The
        // circle takes the colour of the same row index.
        const uint16_t* w = Program().paramVars.ctt[row];
        DrawCircle(graph, w[0], w[1], w[2], rowColours.colorArray[row]);
    }
}
