// SPDX-License-Identifier: Apache-2.0
#include "rte/controls/stripchartcontrol.h"

#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace {
// A calm default set, readable on white; forms usually give their own.
const QColor kDefaultTraceColors[] = {QColor(0xd6, 0x3a, 0x3a), QColor(0x2f, 0x9e, 0x44),
                                      QColor(0x1f, 0x6f, 0xd1), QColor(0x8a, 0x5c, 0xc7),
                                      QColor(0xe0, 0x8a, 0x1e)};
} // namespace

StripChartControl::StripChartControl(QWidget* parent) : ChartBase(parent) {
    resize(traces_, capacity_);
}

// Each change of the trace count or the points per screen comes through here and drops the points,
// since a slot's place in ring_ depends on traces_. At least 1 trace keeps the division in
// appendPoints defined, and at least 2 points keep xHigh above xLow. The name hides
// QWidget::resize inside this class.
void StripChartControl::resize(int traces, int capacity) {
    traces_ = std::max(1, traces);
    capacity_ = std::max(2, capacity);
    ring_.assign(static_cast<std::size_t>(traces_) * static_cast<std::size_t>(capacity_), 0.0);
    scratch_.assign(static_cast<std::size_t>(capacity_), QPointF());
    const std::size_t known = colors_.size();
    colors_.resize(static_cast<std::size_t>(traces_));
    // Traces that were there keep their colours; new ones take the five defaults in turn, so trace
    // 5 starts again at the first.
    for (std::size_t i = known; i < colors_.size(); ++i)
        colors_[i] = kDefaultTraceColors[i % std::size(kDefaultTraceColors)];
    head_ = 0;
    count_ = 0;
    invalidate();
}

void StripChartControl::setTraceCount(int count) {
    resize(count, capacity_);
}

void StripChartControl::setPointsPerScreen(int points) {
    // Compared after the clamp, so asking for 1 on a chart of 2 points just clears it and leaves
    // the buffers alone.
    if (std::max(2, points) == capacity_) {
        clear();
        return;
    }
    resize(traces_, points);
}

QString StripChartControl::traceColors() const {
    QStringList names;
    for (const QColor& c : colors_)
        names.append(c.name());
    return names.join(',');
}

void StripChartControl::setTraceColors(const QString& colors) {
    const QStringList names = colors.split(',', Qt::SkipEmptyParts);
    // Names go to traces by position: an unreadable name leaves its trace's colour alone, an empty
    // part takes up no position, and names past the last trace are dropped, so traceCount has to
    // be set first.
    for (int i = 0; i < names.size() && i < traces_; ++i) {
        const QColor color = QColor::fromString(names[i].trimmed());
        if (color.isValid()) colors_[static_cast<std::size_t>(i)] = color;
    }
    update();
}

bool StripChartControl::setTraceColor(int trace, const QColor& color) {
    if (trace < 0 || trace >= traces_) return false;
    colors_[static_cast<std::size_t>(trace)] = color;
    update();
    return true;
}

QColor StripChartControl::traceColor(int trace) const {
    return trace >= 0 && trace < traces_ ? colors_[static_cast<std::size_t>(trace)] : QColor();
}

bool StripChartControl::appendPoints(const double* values, int count) {
    if (!values || count <= 0 || count % traces_ != 0) return false;
    const int points = count / traces_;
    // Only the last screenful can be seen; older points would be overwritten at once.
    const int skip = std::max(0, points - capacity_);
    // With 2 traces, 100 slots and 300 values there are 150 points: skip is 50, and points 50 to
    // 149 are copied.
    for (int p = skip; p < points; ++p) {
        std::copy_n(values + static_cast<std::ptrdiff_t>(p) * traces_, traces_,
                    ring_.begin() + static_cast<std::ptrdiff_t>(head_) * traces_);
        head_ = (head_ + 1) % capacity_;
    }
    count_ = std::min(capacity_, count_ + points);
    updatePlotArea();
    return true;
}

void StripChartControl::clear() {
    head_ = 0;
    count_ = 0;
    updatePlotArea();
}

double StripChartControl::valueAt(int trace, int position) const {
    if (trace < 0 || trace >= traces_ || position < 0 || position >= count_) return 0.0;
    // head_ - count_ leads to the oldest point, and adding capacity_ keeps the sum from going
    // negative: with 100 slots, head_ 3 and count_ 10, position 0 is slot 93.
    const int slot = (head_ - count_ + position + capacity_) % capacity_;
    return ring_[static_cast<std::size_t>(slot) * traces_ + trace];
}

void StripChartControl::paintDynamic(QPainter& painter) {
    if (count_ == 0) return;
    // The traces are redrawn whole at every frame: drawn as aliased hairlines they cost a quarter
    // of antialiased ones, and a trace that moves at every frame shows no steps worth smoothing.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int t = 0; t < traces_; ++t) {
        // The oldest point sits at x 0, so the traces grow from the left until the ring is full
        // and scroll after that.
        for (int i = 0; i < count_; ++i)
            scratch_[static_cast<std::size_t>(i)] = toPixel(i, valueAt(t, i));
        painter.setPen(QPen(colors_[static_cast<std::size_t>(t)], 0));
        // A polyline of one point draws nothing, so a lone point is drawn as a point.
        if (count_ == 1)
            painter.drawPoint(scratch_[0]);
        else
            painter.drawPolyline(scratch_.data(), count_);
    }
}
