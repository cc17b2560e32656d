// SPDX-License-Identifier: Apache-2.0
// Plots of many points on a graph, drawn by pixel columns: what each column can show (its lowest and
// highest point) and no more, so that drawing a plot costs the same for a thousand points as for a
// hundred thousand. Extended in place, point by point, without being copied again.
#pragma once

// A plot through the points (x, y); with yHigh, each point is a band from y to yHigh. capacity, when
// larger than n, is the number of points the plot will come to hold: their room is set aside at once
// (taken from the system only as it fills), so that no later point waits for the plot to be moved.
// Returns a plot handle (> 0) or a negative code.
int PlotColumns(int panel, int control, const unsigned short* x, const unsigned short* y,
                const unsigned short* yHigh, int n, int color, int capacity = 0);
// Appends n points to a plot made by PlotColumns. 0 or a negative code.
int AppendPlotPoints(int panel, int control, int plotHandle, const unsigned short* x, const unsigned short* y,
                     int n);
// Replaces the points of a plot made by PlotColumns (yHigh as there), in the memory the plot already
// has. 0 or a negative code.
int SetPlotPoints(int panel, int control, int plotHandle, const unsigned short* x, const unsigned short* y,
                  const unsigned short* yHigh, int n);
