// SPDX-License-Identifier: Apache-2.0
#include "rte/controls/chartbase.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace hue3 {

namespace {
// Draws a chart in two layers: a cached pixmap with frame, ticks, labels and static content, and a
// dynamic layer painted over it on each repaint. Setters only mark the cache and the layout as
// stale; the next paint event rebuilds them once, however many setters ran. Layout turns label
// sizes into the plot rectangle, on which toPixel, toValue and the painting steps all depend.
// Repaints go strip by strip, so subclasses supply the x range and fill the two paint hooks
// without handling regions themselves.
constexpr int kPad = 8;
constexpr int kMaxStrips = 8; // painted one by one; a region of more pieces is merged down to these
constexpr int kMostPiecesMerged = 32;
constexpr int kTickLength = 4;
const QColor kAxisColor{0x9a, 0xa3, 0xae};

QString TickLabel(double value) {
    return QString::number(value, 'g', 6);
}
} // namespace

QList<double> NiceTicks(double low, double high, int target) {
    QList<double> ticks;
    // Written as a negation so that NaN limits also end here, along with empty and reversed
    // ranges.
    if (!(high > low) || !std::isfinite(low) || !std::isfinite(high)) return ticks;
    const double raw = (high - low) / std::max(1, target);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    // Rounds the raw step to 1, 2, 5 or 10 times a power of ten. For 0 to 100 with target 4, raw
    // is 25, magnitude 10 and norm 2.5, so the step is 20 and six ticks result: the target is only
    // approximate.
    const double step = (norm < 1.5 ? 1.0 : norm < 3.0 ? 2.0 : norm < 7.0 ? 5.0 : 10.0) * magnitude;
    // The small allowance keeps a last tick that summed rounding errors push just past high, and
    // values that should be zero are set to 0 so no label shows a tiny remainder.
    for (double v = std::ceil(low / step) * step; v <= high + step * 1e-9; v += step)
        ticks.append(std::abs(v) < step * 1e-9 ? 0.0 : v);
    return ticks;
}

// A moved cursor leaves many pieces where its old and new lines lie side by side: merging the pair
// that adds the least area first keeps the strips thin instead of growing to the bounding rectangle
// of the whole plot. Where merged rectangles overlap, the overlap is painted twice, alike each time.
// A region of very many pieces (an uncovered window) is one rectangle, as finding pairs would cost
// more than painting.
QList<QRect> FewStrips(const QRegion& region, int most) {
    // At least one strip must remain, as the merge below needs a pair to work on.
    most = std::max(most, 1);
    if (region.rectCount() > kMostPiecesMerged) return {region.boundingRect()};
    QList<QRect> strips(region.begin(), region.end());
    const auto area = [](const QRect& r) { return static_cast<qint64>(r.width()) * r.height(); };
    while (strips.size() > most) {
        qsizetype a = 0, b = 1;
        qint64 least = std::numeric_limits<qint64>::max();
        for (qsizetype i = 0; i < strips.size(); ++i)
            for (qsizetype j = i + 1; j < strips.size(); ++j) {
                // The cost of a merge is the area it covers beyond its two parts. Two 1x100 lines
                // side by side cost 0; with left edges 10 pixels apart they cost 1100 - 200 = 900.
                // Overlapping parts can make it negative.
                const qint64 added = area(strips[i].united(strips[j])) - area(strips[i]) - area(strips[j]);
                if (added < least) {
                    least = added;
                    a = i;
                    b = j;
                }
            }
        strips[a] = strips[a].united(strips[b]);
        // b is always greater than a, so removing it leaves the merged strip at its index.
        strips.removeAt(b);
    }
    return strips;
}

ChartBase::ChartBase(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background, so paintEvent has to cover every exposed pixel itself;
    // the cached picture spans the whole widget for this.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChartBase::setTitle(const QString& text) {
    title_ = text;
    invalidate();
}
void ChartBase::setXName(const QString& text) {
    xName_ = text;
    invalidate();
}
void ChartBase::setYName(const QString& text) {
    yName_ = text;
    invalidate();
}
void ChartBase::setYMin(double value) {
    setYRange(value, yMax_);
}
void ChartBase::setYMax(double value) {
    setYRange(yMin_, value);
}
void ChartBase::setYRange(double min, double max) {
    // An unchanged range keeps the cached picture, so setting the same limits repeatedly costs no
    // rebuild.
    if (min == yMin_ && max == yMax_) return;
    yMin_ = min;
    yMax_ = max;
    invalidate();
}
void ChartBase::setGridVisible(bool on) {
    gridVisible_ = on;
    invalidate();
}
void ChartBase::setFrameColor(const QColor& color) {
    frameColor_ = color;
    invalidate();
}
void ChartBase::setPlotBackground(const QColor& color) {
    plotBackground_ = color;
    invalidate();
}
void ChartBase::setGridColor(const QColor& color) {
    gridColor_ = color;
    invalidate();
}
void ChartBase::setLabelColor(const QColor& color) {
    labelColor_ = color;
    invalidate();
}

void ChartBase::invalidate() {
    cacheValid_ = false;
    layoutValid_ = false; // titles and ranges change the room the labels take
    update();
}

void ChartBase::updatePlotArea() {
    // One pixel more to the right and below, because the border drawn by drawRect lies just
    // outside the rectangle there. The clips in rebuildCache and paintEvent are widened alike.
    update(plotRect().adjusted(0, 0, 1, 1));
}

QRect ChartBase::plotRect() const {
    layoutPlotRect();
    return plotRect_;
}

QPointF ChartBase::toPixel(double x, double y) const {
    layoutPlotRect();
    const double xSpan = xHigh() - xLow();
    const double ySpan = yHigh() - yLow();
    const double px = plotRect_.left() + (xSpan != 0.0 ? (x - xLow()) / xSpan : 0.0) * plotRect_.width();
    // Pixels grow downwards, values upwards. QRect::bottom() is the last row inside, hence the +
    // 1: with top 10 and height 100, the low end lands on 110 and the high end on 10. A zero span
    // maps to the low edge instead of dividing by zero.
    const double py =
        plotRect_.bottom() + 1 - (ySpan != 0.0 ? (y - yLow()) / ySpan : 0.0) * plotRect_.height();
    return {px, py};
}

QPointF ChartBase::toValue(const QPointF& pixel) const {
    layoutPlotRect();
    // Inverse of toPixel, without clamping: a pixel outside the plot gives a value outside the
    // range.
    const double fx = plotRect_.width() > 0 ? (pixel.x() - plotRect_.left()) / plotRect_.width() : 0.0;
    const double fy =
        plotRect_.height() > 0 ? (plotRect_.bottom() + 1 - pixel.y()) / plotRect_.height() : 0.0;
    return {xLow() + fx * (xHigh() - xLow()), yLow() + fy * (yHigh() - yLow())};
}

void ChartBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    cacheValid_ = false;
    layoutValid_ = false;
}

void ChartBase::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Label widths depend on the font, and the label colour painted into the cache depends on the
    // enabled state.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange) invalidate();
}

void ChartBase::layoutPlotRect() const {
    // The result is kept until invalidate() or a resize. A subclass whose range changes must call
    // invalidate(), or ticks and label room stay those of the old range.
    if (layoutValid_) return;
    layoutValid_ = true;
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();
    int labelWidth = 0;
    // The midpoint is measured too because it can need more digits than the ends: 0 to 1 has 0.5
    // in between.
    for (double v : {yLow(), yHigh(), (yLow() + yHigh()) / 2})
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(TickLabel(v)));
    const int left = kPad + (yName_.isEmpty() ? 0 : line + 2) + labelWidth + kTickLength + 2;
    const int top = title_.isEmpty() ? kPad + line / 2 : kPad + line + 4;
    const int bottom = kPad + line + kTickLength + (xName_.isEmpty() ? 0 : line + 2);
    // Labels are centred on their ticks, so half of the last one may stick out past the plot.
    const int right = kPad + metrics.horizontalAdvance(TickLabel(xHigh())) / 2;
    plotRect_ = rect().adjusted(left, top, -right, -bottom);
    // A widget too small for its labels gives them up and uses nearly all its room for the plot.
    if (plotRect_.width() < 2 || plotRect_.height() < 2) plotRect_ = rect().adjusted(1, 1, -1, -1);
}

void ChartBase::rebuildCache() {
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels, 640x440 for a 320x220 widget at ratio 2, while its
    // ratio lets the painter keep working in widget coordinates.
    if (cache_.size() != size() * ratio) {
        cache_ = QPixmap(size() * ratio);
        cache_.setDevicePixelRatio(ratio);
    }
    cache_.fill(frameColor_);
    // Has to come before paintFrame, which reads plotRect_ directly.
    layoutPlotRect();
    QPainter painter(&cache_);
    painter.setFont(font());
    paintFrame(painter);
    // Set only after the frame is painted, since titles, ticks and labels lie outside this clip.
    painter.setClipRect(plotRect_.adjusted(0, 0, 1, 1));
    painter.setRenderHint(QPainter::Antialiasing);
    paintStatic(painter);
    cacheValid_ = true;
}

void ChartBase::paintFrame(QPainter& painter) {
    const QRect area = plotRect_;
    painter.fillRect(area, plotBackground_);
    const QFontMetrics metrics(font());
    // About one tick per 90 pixels across and 45 down, never aiming below two: a plot 450 wide
    // aims for five.
    const int xTarget = std::max(2, area.width() / 90);
    const int yTarget = std::max(2, area.height() / 45);
    const auto xTicks = NiceTicks(xLow(), xHigh(), xTarget);
    const auto yTicks = NiceTicks(yLow(), yHigh(), yTarget);
    const QColor text = isEnabled() ? labelColor_ : palette().color(QPalette::Disabled, QPalette::WindowText);

    if (gridVisible_) {
        painter.setPen(QPen(gridColor_, 1));
        for (double x : xTicks) {
            const int px = qRound(toPixel(x, 0).x());
            painter.drawLine(px, area.top(), px, area.bottom());
        }
        for (double y : yTicks) {
            const int py = qRound(toPixel(0, y).y());
            painter.drawLine(area.left(), py, area.right(), py);
        }
    }
    painter.setPen(QPen(kAxisColor, 1));
    painter.drawRect(area);

    painter.setPen(text);
    for (double x : xTicks) {
        const int px = qRound(toPixel(x, 0).x());
        painter.setPen(kAxisColor);
        painter.drawLine(px, area.bottom() + 1, px, area.bottom() + kTickLength);
        painter.setPen(text);
        const QString label = TickLabel(x);
        const int w = metrics.horizontalAdvance(label);
        painter.drawText(px - w / 2, area.bottom() + kTickLength + metrics.ascent() + 1, label);
    }
    for (double y : yTicks) {
        const int py = qRound(toPixel(0, y).y());
        painter.setPen(kAxisColor);
        painter.drawLine(area.left() - kTickLength, py, area.left() - 1, py);
        painter.setPen(text);
        const QString label = TickLabel(y);
        const int w = metrics.horizontalAdvance(label);
        painter.drawText(area.left() - kTickLength - 2 - w, py + metrics.ascent() / 2 - 1, label);
    }
    if (!title_.isEmpty()) {
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(QRect(0, kPad - 2, width(), metrics.height() + 2), Qt::AlignHCenter | Qt::AlignTop,
                         title_);
        painter.setFont(font());
    }
    if (!xName_.isEmpty())
        painter.drawText(
            QRect(area.left(), height() - kPad - metrics.height(), area.width(), metrics.height()),
            Qt::AlignHCenter | Qt::AlignVCenter, xName_);
    if (!yName_.isEmpty()) {
        painter.save();
        // The origin moves to the left margin at mid-height; after the turn, local x runs up the
        // widget, so a rectangle starting at minus half the height centres the name on the plot.
        painter.translate(kPad, area.center().y());
        painter.rotate(-90);
        painter.drawText(QRect(-area.height() / 2, 0, area.height(), metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, yName_);
        painter.restore();
    }
}

void ChartBase::paintEvent(QPaintEvent* event) {
    // The size check also catches a changed device pixel ratio, which reaches no setter.
    if (!cacheValid_ || cache_.size() != size() * devicePixelRatioF()) rebuildCache();
    QPainter painter(this);
    const qreal ratio = cache_.devicePixelRatio();
    const QRect plot = plotRect().adjusted(0, 0, 1, 1);
    // A live cursor leaves a few thin strips to repaint. Under a clip of one rectangle the raster
    // engine copies and fills whole rows at once; under the strips' union it works span by span.
    const QList<QRect> strips = FewStrips(event->region(), kMaxStrips);
    for (const QRect& strip : strips) {
        painter.setClipRect(strip);
        // The target is in widget coordinates, the source in device pixels: at ratio 2 a strip at
        // 10, 5 wide, is read from 20, 10 wide.
        painter.drawPixmap(
            QRectF(strip), cache_,
            QRectF(strip.left() * ratio, strip.top() * ratio, strip.width() * ratio, strip.height() * ratio));
        const QRect inPlot = strip & plot;
        if (inPlot.isEmpty()) continue;
        painter.setClipRect(inPlot);
        painter.setRenderHint(QPainter::Antialiasing);
        // Runs once per strip, so an override must draw the same picture each time, advance no
        // state, and leave the painter's transform as it found it for the next strip.
        paintDynamic(painter);
    }
}

} // namespace hue3
