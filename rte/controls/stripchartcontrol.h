// SPDX-License-Identifier: Apache-2.0
// StripChartControl: N traces that scroll one point per appended point. The points live in a ring
// buffer sized once for the points per screen: appending allocates nothing.
//
// In a form: <widget class="StripChartControl"> promoted from QWidget, header
// rte/controls/stripchartcontrol.h. Properties besides those of the chart frame: traceCount (default 1),
// pointsPerScreen (default 100), traceColors ("#rrggbb,#rrggbb,...", one per trace).
#pragma once

#include "rte/controls/chartbase.h"

#include <vector>

class StripChartControl : public hue3::ChartBase {
    Q_OBJECT
    Q_PROPERTY(int traceCount READ traceCount WRITE setTraceCount)
    Q_PROPERTY(int pointsPerScreen READ pointsPerScreen WRITE setPointsPerScreen)
    Q_PROPERTY(QString traceColors READ traceColors WRITE setTraceColors)

public:
    explicit StripChartControl(QWidget* parent = nullptr);

    int traceCount() const { return traces_; }
    void setTraceCount(int count); // clears the chart
    int pointsPerScreen() const { return capacity_; }
    void setPointsPerScreen(int points); // clears the chart, like a new screen
    QString traceColors() const;
    void setTraceColors(const QString& colors);
    bool setTraceColor(int trace, const QColor& color); // traces count from 0 here
    QColor traceColor(int trace) const;

    // Values interleaved point after point (trace 0, trace 1, ..., trace 0, ...); a count that is
    // not a whole number of points is refused.
    bool appendPoints(const double* values, int count);
    void clear();
    int pointCount() const { return count_; }
    // Value of a trace at a visible position (0 = oldest), for checks.
    double valueAt(int trace, int position) const;

protected:
    double xLow() const override { return 0.0; }
    double xHigh() const override { return capacity_ - 1; }
    void paintDynamic(QPainter& painter) override;

private:
    void resize(int traces, int capacity);

    int traces_ = 1;
    int capacity_ = 100;
    std::vector<double> ring_; // capacity_ points of traces_ values each
    int head_ = 0;             // slot of the next point
    int count_ = 0;
    std::vector<QColor> colors_;
    std::vector<QPointF> scratch_; // pixel positions of one trace, reused by every repaint
};
