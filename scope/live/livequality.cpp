// SPDX-License-Identifier: Apache-2.0
#include "scope/live/livequality.h"

#include "link/signalquality.h"
#include "rte/core/displaypacer.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"
#include "scope/teach/separationview.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kWarningColour = 0xFFD080;
constexpr int kNormalColour = 0xFFFFFF;
// Readouts that change with every frame are read by eye: a few times a second is enough, and keeps
// their repaints out of GO's budget.
constexpr double kReadoutInterval = 0.25;

// The order must match kControls; the same index also selects the entry in g.shown and in the
// local readouts. kReadouts stays last because it is the count.
enum { kCircle, kBand, kNearest, kNoiseXY, kNoiseInt, kReadouts };
constexpr int kControls[kReadouts] = {PANEL_QUALCIRCLE, PANEL_QUALBAND, PANEL_QUALNEAREST, PANEL_QUALNOISEXY,
                                      PANEL_QUALNOISEINT};

// The defaults are what a readout shows when there is nothing to measure: a dash without a
// warning.
struct Readout {
    std::string text = "-";
    bool warning = false;
};
// What a readout shows now; both are written at the first frame of a run.
struct Shown {
    std::string text;
    int warning = 0;
    // While false, text and warning are not trusted and Show writes both to the control.
    bool known = false;
};

struct LiveQualityState {
    separation::NoiseWindow noise;
    hue3::DisplayPacer pacer{kReadoutInterval};
    Shown shown[kReadouts];
} g;

std::string Format(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The noise, and with a recognised row its share of the row's tolerance.
std::string ShareText(bool known, double ratio) {
    // A ratio that is infinite or not a number leaves the bracket out; 0.25 gives " (25 %)".
    return known && std::isfinite(ratio) ? Format(" (%.0f %%)", ratio * 100.0) : "";
}

// Text and background are compared separately, so a changing number under an unchanged warning
// costs one control write instead of two.
void Show(int k, const Readout& r) {
    Shown& shown = g.shown[k];
    if (!shown.known || r.text != shown.text) SetCtrlVal(panels.panel, kControls[k], r.text);
    if (!shown.known || static_cast<int>(r.warning) != shown.warning)
        SetCtrlAttribute(panels.panel, kControls[k], ATTR_TEXT_BGCOLOR,
                         r.warning ? kWarningColour : kNormalColour);
    shown = {r.text, r.warning ? 1 : 0, true};
}

} // namespace

void ResetLiveQuality() {
    g.noise.clear();
    for (Shown& shown : g.shown)
        shown.known = false;
    g.pacer = hue3::DisplayPacer{kReadoutInterval};
}

void ShowLiveQuality() {
    const FrameVars& f = frameVars;
    g.noise.add(f.dataCOL, f.dataX, f.dataY, f.dataINT);
    if (!g.pacer.frameArrived()) return;

    const separation::TeachRows& rows = SeparationRows();
    const separation::LiveMargins m =
        separation::MarginsOf(rows, SeparationActiveRows(), f.dataCOL, f.dataX, f.dataY, f.dataINT);
    const separation::NoiseWindow::Noise noise = g.noise.noise();
    separation::NoiseRatios ratios{};
    const separation::NoiseRatios* known = nullptr;
    if (m.row >= 0 && g.noise.known()) {
        ratios = separation::RatiosOf(noise, rows[m.row]);
        known = &ratios;
    }
    const separation::QualityWarnings w = separation::WarningsOf(m, known, SeparationMargin());

    Readout r[kReadouts];
    if (m.row >= 0) {
        r[kCircle] = {Format("%.1f", m.edge), w.edge};
        r[kBand] = {Format("%.0f", m.band), w.band};
    }
    if (m.nearestRow >= 0)
        r[kNearest] = {Format("%.1f", m.nearest) + " (row " + std::to_string(m.nearestRow) + ")", w.nearest};
    // X and Y share one readout: both against CTO, the larger share shown. A target seen for a few
    // frames only has no noise to show yet.
    if (g.noise.known()) {
        r[kNoiseXY] = {Format("%.1f", noise.x) + Format("/%.1f", noise.y) +
                           ShareText(known, std::max(ratios.x, ratios.y)),
                       w.x || w.y};
        r[kNoiseInt] = {Format("%.1f", noise.intensity) + ShareText(known, ratios.intensity), w.intensity};
    }
    for (int k = 0; k < kReadouts; ++k)
        Show(k, r[k]);
}

int CBF_DispQuality(int, int, int event) {
    return HelpOnRightClick(
        event, " CIRCLE: how far the current X/Y (s/i) lies inside the circle (CTO) of the color in C-No:. \n"
               " BAND: how far INT (M) lies inside that row's band (ITO). \n"
               " NEAREST: how far it lies outside the nearest circle of another active row. \n"
               " NOISE: the standard deviation over the frames since C-No: last changed \n"
               " (the last 100 at most, shown from 10 on), \n"
               " in brackets as a share of the row's CTO (siTO) or ITO (MTO). \n"
               " A margin under CLOSE UNDER or noise above a quarter of the tolerance is marked.");
}
