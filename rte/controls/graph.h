// SPDX-License-Identifier: Apache-2.0
// Graph and strip-chart services, on our own painted graph controls (GraphControl, StripChartControl).
#pragma once

#include "rte/controls/graphstyles.h"

// Point sets: x and y arrays of n values each. Returns a plot handle (> 0) or a negative code.
int PlotXY(int panel, int control, const double* x, const double* y, int n, int color,
           int pointStyle = VAL_NO_POINT, int plotStyle = VAL_CONNECTED_POINTS);
int PlotXY(int panel, int control, const unsigned short* x, const unsigned short* y, int n, int color,
           int pointStyle = VAL_NO_POINT, int plotStyle = VAL_CONNECTED_POINTS);

// An ellipse arc inside the bounding rectangle (left, top)-(right, bottom) in axis units,
// from startAngle over arcAngle degrees (counter-clockwise, 0 = +x).
int PlotArc(int panel, int control, double left, double top, double right, double bottom, double startAngle,
            double arcAngle, int color);

// Removes one plot or all (VAL_ALL_PLOTS); the graph is redrawn at once.
int DeleteGraphPlot(int panel, int control, int plotHandle, int drawMode = VAL_IMMEDIATE_DRAW);

int SetAxisScalingMode(int panel, int control, int axis, int mode, double min, double max);
int GetAxisScalingMode(int panel, int control, int axis, int& mode, double& min, double& max);

// Cursors count from 1.
int SetGraphCursor(int panel, int control, int cursor, double x, double y);
int GetGraphCursor(int panel, int control, int cursor, double& x, double& y);

// Appends points to a strip chart, scrolling it. The values are interleaved point after point
// (trace 1, trace 2, ..., trace 1, ...): n values make n / traces points. Plotting a whole history
// of 100 points into a chart of 101 points per screen redraws it as the latest 100 points.
int PlotStripChart(int panel, int control, const double* values, int n);
int ClearStripChart(int panel, int control);
int SetTraceColor(int panel, int control, int trace, int color); // traces count from 1

// Number of plots on a graph and the number of points on a strip chart trace, for checks.
int GetGraphPlotCount(int panel, int control, int& count);
int GetStripChartPointCount(int panel, int control, int& count);
