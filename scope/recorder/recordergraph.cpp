// SPDX-License-Identifier: Apache-2.0
#include "scope/recorder/recordergraph.h"

#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "rte/controls/graph.h"
#include "rte/controls/graphcolumns.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

#include <algorithm>
#include <iterator>

RecorderGraphState recorderGraph{};

namespace {

struct RecordSignal {
    int graph;
    int display;
    int colour;
    double yMax; // the range of a fresh graph; it widens for larger values
    uint16_t FrameVars::*value;
};
// In the order of SIGNAL's values.
constexpr RecordSignal kSignals[kRecordSignals] = {
    {GRAPHP_GRAPHRED, GRAPHP_DISPRED, 0xFF0000, 4096.0, &FrameVars::dataR},
    {GRAPHP_GRAPHGREEN, GRAPHP_DISPGREEN, 0x00FF00, 4096.0, &FrameVars::dataG},
    {GRAPHP_GRAPHBLUE, GRAPHP_DISPBLUE, 0x0000FF, 4096.0, &FrameVars::dataB},
    {GRAPHP_GRAPHX, GRAPHP_DISPX, 0xFF0000, 4096.0, &FrameVars::dataX},
    {GRAPHP_GRAPHY, GRAPHP_DISPY, 0x00FF00, 4096.0, &FrameVars::dataY},
    {GRAPHP_GRAPHINT, GRAPHP_DISPINT, 0x008080, 4096.0, &FrameVars::dataINT},
    {GRAPHP_GRAPHTEMP, GRAPHP_DISPTEMP, 0x008080, 100.0, &FrameVars::dataTEMP},
};
constexpr double kFreshXMax = 100.0;
constexpr std::size_t kPastFrames = 16;
constexpr int kCurveFrames = 65536; // the most a curve holds before the x counter runs round

uint16_t Current(const RecordSignal& s) {
    return frameVars.*(s.value);
}

// The top of a range that holds value: the range doubles until it does.
double Widened(double top, double value) {
    while (value > top)
        top *= 2.0;
    return top;
}

void SetRanges() {
    for (int i = 0; i < kRecordSignals; ++i) {
        SetAxisScalingMode(panels.graphp, kSignals[i].graph, VAL_X_AXIS, VAL_MANUAL, 0.0, recorderGraph.xMax);
        SetAxisScalingMode(panels.graphp, kSignals[i].graph, VAL_LEFT_YAXIS, VAL_MANUAL, 0.0,
                           recorderGraph.yMax[i]);
    }
}

// Widens the ranges for the new point; true when one changed.
bool FollowNewPoint() {
    RecorderGraphState& g = recorderGraph;
    bool changed = false;
    auto widen = [&changed](double& top, double value) {
        const double wider = Widened(top, value);
        changed = changed || wider != top;
        top = wider;
    };
    widen(g.xMax, g.x[1]);
    for (int i = 0; i < kRecordSignals; ++i)
        widen(g.yMax[i], g.y[i][1]);
    return changed;
}

// A new curve starts at x 0 (its plots, when it has them, are emptied by the caller).
void StartCurves() {
    RecorderGraphState& g = recorderGraph;
    g.curveX.clear();
    g.curveDrawn = 0;
    for (auto& curve : g.curveY)
        curve.clear();
}

// The points of the curves not yet on their plots are appended to them.
void DrawCurves() {
    RecorderGraphState& g = recorderGraph;
    const std::size_t n = g.curveX.size() - g.curveDrawn;
    if (n == 0) return;
    for (int i = 0; i < kRecordSignals; ++i) {
        const RecordSignal& s = kSignals[i];
        const uint16_t* x = g.curveX.data() + g.curveDrawn;
        const uint16_t* y = g.curveY[i].data() + g.curveDrawn;
        if (g.curvePlot[i] > 0)
            AppendPlotPoints(panels.graphp, s.graph, g.curvePlot[i], x, y, static_cast<int>(n));
        else
            g.curvePlot[i] = PlotColumns(panels.graphp, s.graph, x, y, nullptr, static_cast<int>(n), s.colour,
                                         kCurveFrames);
    }
    g.curveDrawn = g.curveX.size();
}

// The curve the x counter ran round from joins the past curves; their plot and the curve's are
// redrawn in place, in the memory they already have.
void KeepPastCurves() {
    RecorderGraphState& g = recorderGraph;
    DrawCurves();
    // Kept between calls for the same reason.
    static std::vector<uint16_t> xs, lows, highs;
    for (int i = 0; i < kRecordSignals; ++i) {
        std::vector<uint16_t>& low = g.pastLow[i];
        std::vector<uint16_t>& high = g.pastHigh[i];
        if (low.empty()) {
            low.assign(65536, 65535);
            high.assign(65536, 0);
        }
        for (std::size_t k = 0; k < g.curveX.size(); ++k) {
            const uint16_t x = g.curveX[k], y = g.curveY[i][k];
            low[x] = std::min(low[x], y);
            high[x] = std::max(high[x], y);
        }
        // Drawn as bands of kPastFrames frames each: once the counter has run round, the x axis spans
        // at least 65536 frames, and a pixel column of the graph more than that many.
        xs.clear();
        lows.clear();
        highs.clear();
        for (std::size_t from = 0; from < low.size(); from += kPastFrames) {
            uint16_t bandLow = 65535, bandHigh = 0;
            for (std::size_t x = from; x < from + kPastFrames; ++x) {
                bandLow = std::min(bandLow, low[x]);
                bandHigh = std::max(bandHigh, high[x]);
            }
            if (bandLow > bandHigh) continue; // no past curve reached these frames
            xs.push_back(static_cast<uint16_t>(from));
            lows.push_back(bandLow);
            highs.push_back(bandHigh);
        }
        const RecordSignal& s = kSignals[i];
        const int n = static_cast<int>(xs.size());
        if (g.pastPlot[i] > 0)
            SetPlotPoints(panels.graphp, s.graph, g.pastPlot[i], xs.data(), lows.data(), highs.data(), n);
        else
            g.pastPlot[i] =
                PlotColumns(panels.graphp, s.graph, xs.data(), lows.data(), highs.data(), n, s.colour);
        SetPlotPoints(panels.graphp, s.graph, g.curvePlot[i], nullptr, nullptr, nullptr, 0);
    }
}

// The new point goes into the pairs and at the end of each curve; the ranges widen for it. True when
// a range changed.
bool TakePoint(const std::uint16_t (&values)[kRecordSignals]) {
    RecorderGraphState& g = recorderGraph;
    g.x[0] = g.x[1];
    g.x[1] = g.xCounter;
    for (int i = 0; i < kRecordSignals; ++i) {
        g.y[i][0] = g.y[i][1];
        g.y[i][1] = values[i];
    }
    if (g.xCounter == 0) {
        // The first frame is a single point. After the counter has run round, this also keeps the
        // new curve from starting with a line back across the whole graph.
        g.x[0] = 0;
        for (auto& pair : g.y)
            pair[0] = pair[1];
        if (!g.curveX.empty()) KeepPastCurves();
        StartCurves();
    }
    if (g.xMax == 0.0) { // never cleared: the ranges of a fresh graph
        g.xMax = kFreshXMax;
        for (int i = 0; i < kRecordSignals; ++i)
            g.yMax[i] = kSignals[i].yMax;
    }
    const bool changed = FollowNewPoint();
    g.curveX.push_back(g.x[1]);
    for (int i = 0; i < kRecordSignals; ++i)
        g.curveY[i].push_back(g.y[i][1]);
    ++g.xCounter;
    return changed;
}

void ShowValues(const std::uint16_t (&values)[kRecordSignals]) {
    for (int i = 0; i < kRecordSignals; ++i)
        SetCtrlVal(panels.graphp, kSignals[i].display, static_cast<int>(values[i]));
}

} // namespace

void ClearRecordGraph() {
    RecorderGraphState& g = recorderGraph;
    g.xCounter = 0;
    for (const auto& s : kSignals)
        DeleteGraphPlot(panels.graphp, s.graph, VAL_ALL_PLOTS, VAL_IMMEDIATE_DRAW);
    StartCurves();
    for (int i = 0; i < kRecordSignals; ++i) {
        g.curvePlot[i] = 0;
        g.pastLow[i].clear();
        g.pastHigh[i].clear();
        g.pastPlot[i] = 0;
    }
    g.x[0] = g.x[1] = 0;
    for (int i = 0; i < kRecordSignals; ++i) {
        g.y[i][0] = g.y[i][1] = Current(kSignals[i]);
        g.yMax[i] = kSignals[i].yMax;
    }
    g.xMax = kFreshXMax;
    SetRanges();
}

void PlotRecordedFrame() {
    std::uint16_t values[kRecordSignals];
    for (int i = 0; i < kRecordSignals; ++i)
        values[i] = Current(kSignals[i]);
    ShowValues(values);
    if (TakePoint(values)) SetRanges();
    // The new point as the last piece of each curve.
    DrawCurves();
}

void ReplayRecords(const std::vector<recordfile::Record>& records) {
    ClearRecordGraph();
    AddRecordsToGraph(records);
}

void AddRecordsToGraph(const std::vector<recordfile::Record>& records) {
    if (records.empty()) return;
    std::uint16_t values[kRecordSignals] = {};
    bool widened = false;
    for (const recordfile::Record& r : records) {
        const recordfile::Values& v = r.values;
        const std::uint16_t line[kRecordSignals] = {v.red, v.green, v.blue, v.x, v.y, v.intensity, v.temp};
        std::copy(std::begin(line), std::end(line), values);
        widened = TakePoint(values) || widened;
    }
    // Drawn once per call: a long recording is as quick to look at as a short one.
    ShowValues(values);
    if (widened) SetRanges();
    DrawCurves();
}

void SelectRecordSignal() {
    int signal = 0;
    GetCtrlVal(panels.graphp, GRAPHP_SIGNAL, signal);
    if (signal < 1 || signal >= kRecordSignals) signal = 0;
    for (const auto& s : kSignals)
        SetCtrlAttribute(panels.graphp, s.graph, ATTR_VISIBLE, 0);
    SetCtrlAttribute(panels.graphp, kSignals[signal].graph, ATTR_VISIBLE, 1);
}

int CBF_ButtonShowGraph(int, int, int event) {
    if (event == EVENT_COMMIT) {
        Program().transactionState.poll = 0;
        DisplayPanel(panels.graphp);
    }
    return HelpOnRightClick(event, " Open panel with graphical display.");
}

int CBF_EditSignal(int, int, int event) {
    if (event == EVENT_COMMIT) SelectRecordSignal();
    return HelpOnRightClick(event, " Select Signal to be displayed in the graph. ");
}
