// SPDX-License-Identifier: Apache-2.0
#include "scope/live/livedisplay.h"

#include "common/core/framevalues.h"
#include "common/core/programstate.h"
#include "link/codec.h"
#include "rte/controls/graph.h"
#include "rte/panels/userint.h"
#include "scope/live/framelogic.h"
#include "scope/live/livequality.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

#include <algorithm>

namespace {

// Turns the latest received frame into what the main panel shows. CopyDatatoVars decodes the link
// buffer into frameVars, DisplayData writes those values to the controls and appends them to both
// chart histories, and PlotData draws the graph of the selected source. They have to run in that
// order for each frame, because each step reads what the one before left in frameVars, shell or
// charts.
constexpr int kChartPointsPerScreen = framelogic::kHistoryPoints + 1;
constexpr int kOutputLights[] = {PANEL_OUT0, PANEL_OUT1, PANEL_OUT2, PANEL_OUT3, PANEL_OUT4};

int Main() {
    return panels.panel;
}

void ShowValue(int control, uint16_t value) {
    SetCtrlVal(Main(), control, static_cast<int>(value));
}

// A bar ignores a value beyond its scale and would go on showing the previous frame: a value above
// the top of the scale fills the bar instead (the readout beside it shows the number as received).
void LightOutputs(uint16_t colourNumber) {
    // Colour number 19 gives mask 10011 in binary (16 + 2 + 1), which lights OUT4, OUT1 and OUT0
    // and turns the other two off.
    const unsigned mask = framelogic::OutputLightMask(colourNumber);
    for (int bit = 0; bit < 5; ++bit)
        SetCtrlVal(Main(), kOutputLights[bit], (mask >> bit) & 1u ? 1 : 0);
}

// The intensity window of the teach row chosen in No.:, while the INT chart is the one shown.
framelogic::Window CurrentIntensityWindow() {
    // Reads shell.source, so DisplayData must refresh it first. With another source selected both
    // limits are 0, and those zeros enter the intensity history.
    if (shell.source != 2) return {0, 0};
    int row = 0;
    GetCtrlVal(Main(), PANEL_NO, row);
    int intensity = 0;
    int tolerance = 0;
    // No.: counts from 0 and table rows from 1, hence row + 1. Column 4 holds the intensity and
    // column 5 its tolerance: 4000 with 200 gives the limits 4095 (capped) and 3800.
    GetTableCellVal(Main(), PANEL_TEACHTABLE, 4, row + 1, intensity);
    GetTableCellVal(Main(), PANEL_TEACHTABLE, 5, row + 1, tolerance);
    return framelogic::IntensityWindow(static_cast<uint16_t>(intensity), static_cast<uint16_t>(tolerance));
}

} // namespace

void ShowOutputLights(bool visible) {
    for (int light : kOutputLights)
        SetCtrlAttribute(Main(), light, ATTR_VISIBLE, visible);
}

void CopyDatatoVars() {
    const DataFrame d = DecodeFrame(Program().linkData.databuf);
    FrameVars& f = frameVars;
    CopyFrameValues(d, f);
    f.dataTEMP = d.temp;
    f.dataGROUP = d.group;
}

void DisplayData() {
    FrameVars& f = frameVars;
    ShowValue(PANEL_DISPRED, f.dataR);
    ShowValue(PANEL_BARRED, f.dataR);
    ShowValue(PANEL_DISPGREEN, f.dataG);
    ShowValue(PANEL_BARGREEN, f.dataG);
    ShowValue(PANEL_DISPBLUE, f.dataB);
    ShowValue(PANEL_BARBLUE, f.dataB);
    ShowValue(PANEL_DISPX, f.dataX);
    ShowValue(PANEL_DISPY, f.dataY);
    ShowValue(PANEL_DISPINT, f.dataINT);
    ShowValue(PANEL_DISPCOL, f.dataCOL);
    ShowValue(PANEL_DISPTEMP, f.dataTEMP);
    ShowValue(PANEL_DISPGROUP, f.dataGROUP);

    // Each 12-bit channel is divided by 16: red 4095, green 2048 and blue 0 give 0xFF8000.
    f.dataRGB = framelogic::MeasuredColour(f.dataR, f.dataG, f.dataB);
    SetCtrlVal(Main(), PANEL_COLORPATCH, f.dataRGB);
    // In other evaluation modes the lights are not written and keep their last state.
    if (Program().paramVars.evalmode == 3) LightOutputs(f.dataCOL);

    int source = 0;
    GetCtrlVal(Main(), PANEL_SOURCE, source);
    shell.source = static_cast<uint16_t>(source);
    const framelogic::Window window = CurrentIntensityWindow();
    // Both histories advance on every frame, whichever source is selected, so the measured values
    // are already there when the user changes charts.
    framelogic::ShiftIn(charts.rgbhist, f.dataR, f.dataG, f.dataB);
    framelogic::ShiftIn(charts.inthist, f.dataINT, window.hi, window.lo);
    ShowLiveQuality();
}

void PlotData() {
    switch (shell.source) {
    case 0:
        SetGraphCursor(Main(), PANEL_GRAPHDATA1, 1, frameVars.dataX, frameVars.dataY);
        break;
    case 1:
        SetCtrlAttribute(Main(), PANEL_GRAPHRGB, ATTR_POINTS_PER_SCREEN, kChartPointsPerScreen);
        // The count is in values, not points: 100 points of three traces make 300, stored point by
        // point as red, green, blue.
        PlotStripChart(Main(), PANEL_GRAPHRGB, charts.rgbhist, framelogic::kHistoryValues);
        break;
    case 2:
        SetCtrlAttribute(Main(), PANEL_GRAPHINT, ATTR_POINTS_PER_SCREEN, kChartPointsPerScreen);
        PlotStripChart(Main(), PANEL_GRAPHINT, charts.inthist, framelogic::kHistoryValues);
        break;
    default:
        break;
    }
}
