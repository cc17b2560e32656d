// SPDX-License-Identifier: Apache-2.0
// The graph calls on GraphControl and StripChartControl.
#include "rte/controls/graph.h"
#include "rte/controls/graphcolumns.h"

#include "rte/controls/graphcontrol.h"
#include "rte/controls/stripchartcontrol.h"
#include "rte/panels/controlvalue.h"
#include "rte/panels/panelregistry.h"
#include "rte/panels/userint.h"

#include <algorithm>

using namespace hue3;

namespace {

// Finds a panel's control by its numbers, checks the arguments and hands the work to the
// GraphControl or StripChartControl there. Most calls start with Find, which fills the typed
// pointer or gives an error code; callers test for rc < 0 before they use the pointer, so every
// failure must be negative. A plot call returns the handle that later calls use to extend, replace
// or delete that plot. Points and Highs share static buffers between calls, so the column plot
// calls must stay on one thread, as widget calls must anyway.
template <typename T> int Find(int panel, int control, T*& chart) {
    QWidget* w = FindControlWidget(panel, control);
    if (!w) return LookupError(panel);
    chart = qobject_cast<T*>(w);
    return chart ? 0 : UIE_BAD_CONTROL;
}

template <typename Number>
int PlotPoints(int panel, int control, const Number* x, const Number* y, int n, int color, int pointStyle,
               int plotStyle) {
    GraphControl* graph = nullptr;
    if (const int rc = Find(panel, control, graph); rc < 0) return rc;
    // Null arrays pass only with n = 0, which still makes an empty plot with a handle. This must
    // come before reserve(), where a negative n would turn into a huge size.
    if (n < 0 || (n > 0 && (!x || !y))) return UIE_BAD_ATTRIBUTE;
    std::vector<QPointF> points;
    points.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        points.emplace_back(static_cast<double>(x[i]), static_cast<double>(y[i]));
    // Every style other than VAL_SCATTER joins the points with a line.
    return graph->addPoints(std::move(points), ColorFromRgb(color), pointStyle, plotStyle != VAL_SCATTER);
}

// The points as the graph keeps them, converted in buffers kept between calls: a plot of 65536 points
// drawn again and again takes no fresh memory each time.
const std::vector<QPointF>& Points(const unsigned short* x, const unsigned short* y, int n) {
    static std::vector<QPointF> buffer;
    // clear() drops the points but keeps the memory. The next call overwrites what the returned
    // reference shows, so callers must have the points copied before then.
    buffer.clear();
    for (int i = 0; i < n; ++i)
        buffer.emplace_back(x[i], y[i]);
    return buffer;
}

const std::vector<double>& Highs(const unsigned short* yHigh, int n) {
    static std::vector<double> buffer;
    // Reads n values without a null check; callers test yHigh first.
    buffer.assign(yHigh, yHigh + n);
    return buffer;
}

} // namespace

int PlotColumns(int panel, int control, const unsigned short* x, const unsigned short* y,
                const unsigned short* yHigh, int n, int color, int capacity) {
    GraphControl* graph = nullptr;
    if (const int rc = Find(panel, control, graph); rc < 0) return rc;
    if (n < 0 || (n > 0 && (!x || !y))) return UIE_BAD_ATTRIBUTE;
    std::vector<QPointF> points;
    // With n = 1000 and capacity = 65536, room for 65536 points is reserved; with the default
    // capacity of 0, just n. The assign below keeps that room and the move carries it into the
    // plot, whereas a copy of the vector could lose it.
    points.reserve(static_cast<std::size_t>(std::max(n, capacity)));
    const std::vector<QPointF>& converted = Points(x, y, n);
    points.assign(converted.begin(), converted.end());
    std::vector<double> highs;
    // Empty highs mean a plain curve; otherwise each point becomes a band up to its high value.
    if (yHigh) highs = Highs(yHigh, n);
    return graph->addColumnPlot(std::move(points), std::move(highs), ColorFromRgb(color));
}

int SetPlotPoints(int panel, int control, int plotHandle, const unsigned short* x, const unsigned short* y,
                  const unsigned short* yHigh, int n) {
    GraphControl* graph = nullptr;
    if (const int rc = Find(panel, control, graph); rc < 0) return rc;
    if (n < 0 || (n > 0 && (!x || !y))) return UIE_BAD_ATTRIBUTE;
    const std::vector<QPointF>& points = Points(x, y, n);
    // The pointer leads into the static buffer of Highs, which outlives this statement;
    // replacePoints copies from it.
    const double* highs = yHigh ? Highs(yHigh, n).data() : nullptr;
    // Refused for an unknown handle and for plots not made by PlotColumns. A null highs turns a
    // band plot back into a plain curve.
    return graph->replacePoints(plotHandle, points.data(), highs, n) ? 0 : UIE_BAD_ATTRIBUTE;
}

int AppendPlotPoints(int panel, int control, int plotHandle, const unsigned short* x, const unsigned short* y,
                     int n) {
    GraphControl* graph = nullptr;
    if (const int rc = Find(panel, control, graph); rc < 0) return rc;
    if (n < 0 || (n > 0 && (!x || !y))) return UIE_BAD_ATTRIBUTE;
    // On a band plot each appended point gets its own y as its high value, a band of no height.
    // Arcs and unknown handles are refused.
    return graph->appendPoints(plotHandle, Points(x, y, n).data(), n) ? 0 : UIE_BAD_ATTRIBUTE;
}

int PlotXY(int panel, int control, const double* x, const double* y, int n, int color, int pointStyle,
           int plotStyle) {
    return PlotPoints(panel, control, x, y, n, color, pointStyle, plotStyle);
}

int PlotXY(int panel, int control, const unsigned short* x, const unsigned short* y, int n, int color,
           int pointStyle, int plotStyle) {
    return PlotPoints(panel, control, x, y, n, color, pointStyle, plotStyle);
}

int PlotArc(int panel, int control, double left, double top, double right, double bottom, double startAngle,
            double arcAngle, int color) {
    GraphControl* graph = nullptr;
    if (const int rc = Find(panel, control, graph); rc < 0) return rc;
    // The corners may come in either order, since addArc normalizes the rectangle. An arcAngle of
    // 360 or more, in either direction, is drawn as a full ellipse.
    return graph->addArc(QRectF(QPointF(left, top), QPointF(right, bottom)), startAngle, arcAngle,
                         ColorFromRgb(color));
}

int DeleteGraphPlot(int panel, int control, int plotHandle, int /*drawMode*/) {
    GraphControl* graph = nullptr;
    if (const int rc = Find(panel, control, graph); rc < 0) return rc;
    // Both draw modes repaint at the next turn of the event loop, which comes before anything is seen.
    if (plotHandle == VAL_ALL_PLOTS) {
        graph->removeAllPlots();
        return 0;
    }
    // Deleting a handle that is already gone is an error, while clearing an empty graph is not.
    return graph->removePlot(plotHandle) ? 0 : UIE_BAD_ATTRIBUTE;
}

int SetAxisScalingMode(int panel, int control, int axis, int mode, double min, double max) {
    QWidget* w = FindControlWidget(panel, control);
    if (!w) return LookupError(panel);
    if (axis != VAL_X_AXIS && axis != VAL_LEFT_YAXIS) return UIE_BAD_ATTRIBUTE;
    // Written as a negation so that NaN limits are refused too, along with equal ones such as 5
    // and 5.
    if (mode == VAL_MANUAL && !(max > min)) return UIE_BAD_ATTRIBUTE;
    if (auto* graph = qobject_cast<GraphControl*>(w)) {
        const Qt::Orientation orientation = axis == VAL_X_AXIS ? Qt::Horizontal : Qt::Vertical;
        graph->setAutoScale(orientation, mode == VAL_AUTOSCALE);
        // The range shows only with autoscaling off, as done just above; while it is on, valid
        // data bounds take precedence. In other modes min and max are ignored.
        if (mode == VAL_MANUAL) axis == VAL_X_AXIS ? graph->setXRange(min, max) : graph->setYRange(min, max);
        return 0;
    }
    if (auto* chart = qobject_cast<StripChartControl*>(w)) {
        // A strip chart's x axis is its points per screen; only its y range can be set.
        if (axis != VAL_LEFT_YAXIS || mode != VAL_MANUAL) return UIE_BAD_ATTRIBUTE;
        chart->setYRange(min, max);
        return 0;
    }
    return UIE_BAD_CONTROL;
}

int GetAxisScalingMode(int panel, int control, int axis, int& mode, double& min, double& max) {
    QWidget* w = FindControlWidget(panel, control);
    if (!w) return LookupError(panel);
    if (auto* graph = qobject_cast<GraphControl*>(w)) {
        // Any axis other than VAL_X_AXIS is answered as the y axis.
        const bool x = axis == VAL_X_AXIS;
        mode = graph->autoScale(x ? Qt::Horizontal : Qt::Vertical) ? VAL_AUTOSCALE : VAL_MANUAL;
        min = x ? graph->xMin() : graph->yMin();
        max = x ? graph->xMax() : graph->yMax();
        return 0;
    }
    if (auto* chart = qobject_cast<StripChartControl*>(w)) {
        mode = VAL_MANUAL;
        min = axis == VAL_X_AXIS ? 0.0 : chart->yMin();
        // Points are numbered from 0, so 101 points per screen give a range of 0 to 100.
        max = axis == VAL_X_AXIS ? chart->pointsPerScreen() - 1 : chart->yMax();
        return 0;
    }
    return UIE_BAD_CONTROL;
}

int SetGraphCursor(int panel, int control, int cursor, double x, double y) {
    GraphControl* graph = nullptr;
    if (const int rc = Find(panel, control, graph); rc < 0) return rc;
    // Cursor 1 is index 0 in the control; 0 becomes -1 and is refused. Placing a hidden cursor
    // also shows it.
    return graph->setCursorPosition(cursor - 1, QPointF(x, y)) ? 0 : UIE_BAD_ATTRIBUTE;
}

int GetGraphCursor(int panel, int control, int cursor, double& x, double& y) {
    GraphControl* graph = nullptr;
    if (const int rc = Find(panel, control, graph); rc < 0) return rc;
    QPointF position;
    // A hidden cursor still reports its stored position; x and y stay untouched on failure.
    if (!graph->cursorPosition(cursor - 1, position)) return UIE_BAD_ATTRIBUTE;
    x = position.x();
    y = position.y();
    return 0;
}

int PlotStripChart(int panel, int control, const double* values, int n) {
    StripChartControl* chart = nullptr;
    if (const int rc = Find(panel, control, chart); rc < 0) return rc;
    // The arguments go to the chart unchecked, and its refusal becomes the error code.
    return chart->appendPoints(values, n) ? 0 : UIE_BAD_ATTRIBUTE;
}

int ClearStripChart(int panel, int control) {
    StripChartControl* chart = nullptr;
    if (const int rc = Find(panel, control, chart); rc < 0) return rc;
    chart->clear();
    return 0;
}

int SetTraceColor(int panel, int control, int trace, int color) {
    StripChartControl* chart = nullptr;
    if (const int rc = Find(panel, control, chart); rc < 0) return rc;
    // Trace 1 is index 0 in the chart.
    return chart->setTraceColor(trace - 1, ColorFromRgb(color)) ? 0 : UIE_BAD_ATTRIBUTE;
}

int GetGraphPlotCount(int panel, int control, int& count) {
    GraphControl* graph = nullptr;
    if (const int rc = Find(panel, control, graph); rc < 0) return rc;
    count = graph->plotCount();
    return 0;
}

int GetStripChartPointCount(int panel, int control, int& count) {
    StripChartControl* chart = nullptr;
    if (const int rc = Find(panel, control, chart); rc < 0) return rc;
    // Written only on success, so a caller must check the return code before reading count.
    count = chart->pointCount();
    return 0;
}
