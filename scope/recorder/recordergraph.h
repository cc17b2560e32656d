// SPDX-License-Identifier: Apache-2.0
// The graph panel of the recorder: one curve per recorded value, extended by a segment for every
// recorded frame, and the SIGNAL selector that shows one of them. The x axis counts the frames drawn
// since the last clear; both axes widen to take every drawn value.
#pragma once

#include "scope/recorder/recordreader.h"

#include <cstdint>
#include <vector>

constexpr int kRecordSignals = 7; // red, green, blue, X (s), Y (i), INT (M), TEMP

struct RecorderGraphState {
    std::uint16_t xCounter = 0; // x of the next point
    std::uint16_t x[2] = {};    // previous and new x
    std::uint16_t y[kRecordSignals][2] = {};
    double xMax = 0.0; // the ranges shown, widened as the curves grow
    double yMax[kRecordSignals] = {};
    // The points drawn since the x counter was last 0. Each curve is one plot, extended in place by
    // the points not yet on it, and drawn by pixel columns: a frame costs the same whether the curve
    // holds ten frames or 65536.
    std::vector<std::uint16_t> curveX;
    std::vector<std::uint16_t> curveY[kRecordSignals];
    int curvePlot[kRecordSignals] = {}; // plot handle of each curve; 0 before its first point
    std::size_t curveDrawn = 0;         // points of the curves already on their plots
    // The curves the x counter ran round from stay on the graph as what their columns show: per x,
    // the lowest and highest value any of them had there (low above high where none had one). Memory
    // stays that of one curve however long a recording or a replayed file is.
    std::vector<std::uint16_t> pastLow[kRecordSignals], pastHigh[kRecordSignals];
    int pastPlot[kRecordSignals] = {};
};

extern RecorderGraphState recorderGraph;

void ClearRecordGraph();
void PlotRecordedFrame();
// Draws the lines of a record file as the recording drew them, from a cleared graph.
void ReplayRecords(const std::vector<recordfile::Record>& records);
// Draws further lines after those already drawn (a replay in slices).
void AddRecordsToGraph(const std::vector<recordfile::Record>& records);
void SelectRecordSignal();

int CBF_ButtonShowGraph(int panel, int control, int event);
int CBF_EditSignal(int panel, int control, int event);
