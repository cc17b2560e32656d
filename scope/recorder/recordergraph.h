// The graph panel of the recorder: one curve per recorded value, extended by a segment for every
// recorded frame, and the SIGNAL selector that shows one of them. The x axis counts the frames drawn
// since the last clear; both axes widen to take every drawn value.
#pragma once

#include "scope/recorder/recordcsv.h"

#include <cstdint>
#include <vector>

constexpr int kRecordSignals = 7; // red, green, blue, X (s), Y (i), INT (M), TEMP

struct RecorderGraphState {
    std::uint16_t xCounter = 0; // x of the next point
    std::uint16_t x[2] = {};    // previous and new x
    std::uint16_t y[kRecordSignals][2] = {};
    double xMax = 0.0; // the ranges shown, widened as the curves grow
    double yMax[kRecordSignals] = {};
    // The points drawn since the x counter was last 0: each curve is one line through them, so that
    // drawing it costs the same whether it holds ten frames or 65536.
    std::vector<std::uint16_t> curveX;
    std::vector<std::uint16_t> curveY[kRecordSignals];
    int curvePlot[kRecordSignals] = {}; // plot handle of each curve; 0 before its first point
};

extern RecorderGraphState recorderGraph;

void ClearRecordGraph();
void PlotRecordedFrame();
// Draws the lines of a record file as the recording drew them, from a cleared graph.
void ReplayRecords(const std::vector<recordfile::Record>& records);
void SelectRecordSignal();

int CBF_ButtonShowGraph(int panel, int control, int event);
int CBF_EditSignal(int panel, int control, int event);
