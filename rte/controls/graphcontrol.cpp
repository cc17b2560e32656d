// SPDX-License-Identifier: Apache-2.0
#include "rte/controls/graphcontrol.h"

#include "rte/controls/graphstyles.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Two rectangles whose edges lie within a quarter pixel of each other.
bool SamePixels(const QRectF& a, const QRectF& b) {
    return std::abs(a.left() - b.left()) < 0.25 && std::abs(a.top() - b.top()) < 0.25 &&
           std::abs(a.right() - b.right()) < 0.25 && std::abs(a.bottom() - b.bottom()) < 0.25;
}

constexpr double kCursorMarkRadius = 4.0;
// The mark's picture reaches this far from the point, room for its pen and antialiased edge.
constexpr int kCursorMarkReach = 7;
constexpr int kDashOn = 4; // a cosmetic dash: four pixels on, two off
constexpr int kDashPeriod = 6;

// A little room around automatically scaled data, so that nothing sits on the frame.
void Widen(double& low, double& high) {
    if (high - low <= 0.0) {
        low -= 1.0;
        high += 1.0;
        return;
    }
    const double margin = (high - low) * 0.05;
    low -= margin;
    high += margin;
}
} // namespace

GraphControl::GraphControl(QWidget* parent) : ChartBase(parent) {
    setCursorCount(0);
    setMouseTracking(false);
}

void GraphControl::setXRange(double min, double max) {
    // A live loop sets the same range frame after frame: only a change redraws the cached picture.
    if (min == xMin_ && max == xMax_) return;
    xMin_ = min;
    xMax_ = max;
    invalidate();
}

void GraphControl::setAutoScale(Qt::Orientation axis, bool on) {
    bool& autoScale = axis == Qt::Horizontal ? autoX_ : autoY_;
    if (autoScale == on) return;
    autoScale = on;
    invalidate();
}

bool GraphControl::autoScale(Qt::Orientation axis) const {
    return axis == Qt::Horizontal ? autoX_ : autoY_;
}

double GraphControl::xLow() const {
    return autoX_ && dataBounds().isValid() ? dataBounds().left() : xMin_;
}
double GraphControl::xHigh() const {
    return autoX_ && dataBounds().isValid() ? dataBounds().right() : xMax_;
}
double GraphControl::yLow() const {
    return autoY_ && dataBounds().isValid() ? dataBounds().top() : yMin();
}
double GraphControl::yHigh() const {
    return autoY_ && dataBounds().isValid() ? dataBounds().bottom() : yMax();
}

int GraphControl::addPoints(std::vector<QPointF> points, const QColor& color, int pointStyle,
                            bool connected) {
    Plot plot;
    plot.handle = nextHandle_++;
    plot.points = std::move(points);
    plot.color = color;
    plot.pointStyle = pointStyle;
    plot.connected = connected;
    plots_.push_back(std::move(plot));
    boundsValid_ = false;
    invalidate();
    return plots_.back().handle;
}

int GraphControl::addColumnPlot(std::vector<QPointF> points, std::vector<double> highs, const QColor& color) {
    Plot plot;
    plot.handle = nextHandle_++;
    plot.points = std::move(points);
    plot.highs = std::move(highs);
    if (!plot.highs.empty()) plot.highs.resize(plot.points.size());
    plot.color = color;
    plot.byColumns = true;
    plots_.push_back(std::move(plot));
    boundsValid_ = false;
    invalidate();
    return plots_.back().handle;
}

GraphControl::Plot* GraphControl::findPlot(int handle) {
    const auto it =
        std::find_if(plots_.begin(), plots_.end(), [handle](const Plot& p) { return p.handle == handle; });
    return it == plots_.end() ? nullptr : &*it;
}

bool GraphControl::replacePoints(int handle, const QPointF* points, const double* highs, int n) {
    Plot* plot = findPlot(handle);
    if (!plot || !plot->byColumns || n < 0) return false;
    plot->points.assign(points, points + n);
    if (highs)
        plot->highs.assign(highs, highs + n);
    else
        plot->highs.clear();
    boundsValid_ = false;
    invalidate();
    return true;
}

bool GraphControl::appendPoints(int handle, const QPointF* points, int n) {
    Plot* it = findPlot(handle);
    if (!it || it->arc || n < 0) return false;
    it->points.insert(it->points.end(), points, points + n);
    if (!it->highs.empty())
        for (int i = 0; i < n; ++i)
            it->highs.push_back(points[i].y());
    boundsValid_ = false;
    invalidate();
    return true;
}

int GraphControl::addArc(const QRectF& bounds, double startAngle, double arcAngle, const QColor& color) {
    Plot plot;
    plot.handle = nextHandle_++;
    plot.arc = true;
    plot.bounds = bounds.normalized();
    plot.startAngle = startAngle;
    plot.arcAngle = arcAngle;
    plot.color = color;
    plots_.push_back(std::move(plot));
    boundsValid_ = false;
    invalidate();
    return plots_.back().handle;
}

bool GraphControl::removePlot(int handle) {
    const auto it =
        std::find_if(plots_.begin(), plots_.end(), [handle](const Plot& p) { return p.handle == handle; });
    if (it == plots_.end()) return false;
    plots_.erase(it);
    boundsValid_ = false;
    invalidate();
    return true;
}

void GraphControl::removeAllPlots() {
    plots_.clear();
    boundsValid_ = false;
    invalidate();
}

const QRectF& GraphControl::dataBounds() const {
    // Gone through only when an automatic range asks: a graph with manual ranges (the recorder's,
    // extended at every frame) never pays for it.
    if (boundsValid_) return dataBounds_;
    boundsValid_ = true;
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    auto take = [&](double x, double y) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    };
    for (const Plot& plot : plots_) {
        if (plot.arc) {
            take(plot.bounds.left(), plot.bounds.top());
            take(plot.bounds.right(), plot.bounds.bottom());
            continue;
        }
        for (std::size_t i = 0; i < plot.points.size(); ++i) {
            take(plot.points[i].x(), plot.points[i].y());
            if (!plot.highs.empty()) take(plot.points[i].x(), plot.highs[i]);
        }
    }
    if (x0 > x1) {
        dataBounds_ = QRectF();
        return dataBounds_;
    }
    Widen(x0, x1);
    Widen(y0, y1);
    // top() holds the low y, bottom() the high y: the rectangle is in axis units, not pixels.
    dataBounds_ = QRectF(QPointF(x0, y0), QPointF(x1, y1));
    return dataBounds_;
}

int GraphControl::cursorCount() const {
    return static_cast<int>(
        std::count_if(std::begin(cursors_), std::end(cursors_), [](const Cursor& c) { return c.shown; }));
}

void GraphControl::setCursorCount(int count) {
    for (int i = 0; i < kMaxCursors; ++i) {
        const bool shown = i < count;
        if (shown && !cursors_[i].shown)
            cursors_[i].position = QPointF((xLow() + xHigh()) / 2, (yLow() + yHigh()) / 2);
        cursors_[i].shown = shown;
    }
    update();
}

void GraphControl::setCursorColor(const QColor& color) {
    cursorColor_ = color;
    update();
}

bool GraphControl::setCursorPosition(int cursor, const QPointF& position) {
    if (cursor < 0 || cursor >= kMaxCursors) return false;
    Cursor& c = cursors_[cursor];
    if (c.shown && c.position == position) return true;
    // A live point moves the cursor at every frame: only its lines at the old and the new place
    // are repainted, not the cached picture around them.
    if (c.shown) update(cursorRegion(c.position));
    c.shown = true;
    c.position = position;
    update(cursorRegion(c.position));
    return true;
}

QRegion GraphControl::cursorRegion(const QPointF& position) const {
    const QRect area = plotRect().adjusted(0, 0, 1, 1);
    const QPoint p = toPixel(position.x(), position.y()).toPoint();
    // The two lines, a pixel wide, and the mark around the point with room for its antialiased edge.
    const int reach = kCursorMarkReach;
    QRegion region(QRect(area.left(), p.y() - 1, area.width(), 3));
    region += QRect(p.x() - 1, area.top(), 3, area.height());
    region += QRect(p.x() - reach, p.y() - reach, 2 * reach + 1, 2 * reach + 1);
    return region.intersected(area);
}

bool GraphControl::cursorPosition(int cursor, QPointF& position) const {
    if (cursor < 0 || cursor >= kMaxCursors) return false;
    position = cursors_[cursor].position;
    return true;
}

void GraphControl::paintPlot(QPainter& painter, const Plot& plot) const {
    painter.setPen(QPen(plot.color, 1.5));
    painter.setBrush(Qt::NoBrush);
    if (plot.byColumns) {
        paintColumns(painter, plot);
        return;
    }
    if (plot.arc) {
        const QRectF pixels = arcPixels(plot);
        if (std::abs(plot.arcAngle) >= 360.0)
            painter.drawEllipse(pixels);
        else
            painter.drawArc(pixels, qRound(plot.startAngle * 16), qRound(plot.arcAngle * 16));
        return;
    }
    const int n = static_cast<int>(plot.points.size());
    if (n == 0) return;
    QList<QPointF> pixels;
    pixels.reserve(n);
    for (const QPointF& p : plot.points)
        pixels.append(toPixel(p.x(), p.y()));
    if (plot.connected && n > 1) painter.drawPolyline(pixels.constData(), n);

    switch (plot.pointStyle) {
    case VAL_SOLID_CIRCLE:
        painter.setPen(Qt::NoPen);
        painter.setBrush(plot.color);
        for (const QPointF& p : pixels)
            painter.drawEllipse(p, 3.0, 3.0);
        break;
    case VAL_EMPTY_SQUARE:
        for (const QPointF& p : pixels)
            painter.drawRect(QRectF(p.x() - 3, p.y() - 3, 6, 6));
        break;
    case VAL_SIMPLE_DOT:
        painter.setPen(QPen(plot.color, 3.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawPoints(pixels.constData(), n);
        break;
    default:
        if (!plot.connected || n == 1) {
            painter.setPen(QPen(plot.color, 2.0, Qt::SolidLine, Qt::RoundCap));
            painter.drawPoints(pixels.constData(), n);
        }
        break;
    }
}

void GraphControl::paintColumns(QPainter& painter, const Plot& plot) const {
    const QRect area = plotRect();
    const int width = area.width() + 1;
    if (plot.points.empty() || width <= 0) return;
    // Per pixel column: the lowest and highest point in it, and the first and last in the order of
    // the points, which join it to the columns before and after.
    struct Column {
        double low = INFINITY, high = -INFINITY, first = 0.0, last = 0.0;
        int count = 0;
    };
    std::vector<Column> columns(static_cast<std::size_t>(width));
    const double x0 = xLow(), xSpan = xHigh() - xLow();
    if (xSpan <= 0.0) return;
    const double scale = (area.width()) / xSpan;
    const bool bands = !plot.highs.empty();
    for (std::size_t i = 0; i < plot.points.size(); ++i) {
        const QPointF& p = plot.points[i];
        const double column = std::floor((p.x() - x0) * scale + 0.5);
        if (!(column >= 0.0 && column < width)) continue; // outside the range shown (or not a number)
        Column& c = columns[static_cast<std::size_t>(column)];
        const double high = bands ? plot.highs[i] : p.y();
        if (c.count++ == 0) c.first = p.y();
        c.last = high;
        c.low = std::min(c.low, p.y());
        c.high = std::max(c.high, high);
    }
    QList<QLineF> lines;
    const Column* previous = nullptr;
    double previousX = 0.0;
    int shown = 0;
    for (int i = 0; i < width; ++i) {
        const Column& c = columns[static_cast<std::size_t>(i)];
        if (c.count == 0) continue;
        ++shown;
        const double x = area.left() + i + 0.5;
        const double low = toPixel(x0, c.low).y(), high = toPixel(x0, c.high).y();
        if (previous) // joined to the column before, across any empty columns between
            lines.append(QLineF(previousX, toPixel(x0, previous->last).y(), x, toPixel(x0, c.first).y()));
        lines.append(QLineF(x, low, x, high));
        previous = &c;
        previousX = x;
    }
    painter.save();
    // Whole pixel columns: no antialiasing needed, a fraction of the cost of a stroked curve.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(plot.color, 1.0, Qt::SolidLine, Qt::SquareCap));
    painter.drawLines(lines);
    if (shown * 4 < width) { // few points: each one marked, as a dotted curve shows them
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(plot.color, 3.0, Qt::SolidLine, Qt::RoundCap));
        for (std::size_t i = 0; i < plot.points.size(); ++i)
            painter.drawPoint(toPixel(plot.points[i].x(), plot.points[i].y()));
    }
    painter.restore();
}

QRectF GraphControl::arcPixels(const Plot& plot) const {
    return QRectF(toPixel(plot.bounds.left(), plot.bounds.bottom()),
                  toPixel(plot.bounds.right(), plot.bounds.top()))
        .normalized();
}

void GraphControl::paintStatic(QPainter& painter) {
    // Arcs drawn again a fraction of a pixel apart (the colour plane strokes each circle three
    // times) would only cover the same pixels: each is painted once, which keeps the rescaling of a
    // zoom view cheap.
    const Plot* previousArc = nullptr;
    for (const Plot& plot : plots_) {
        if (plot.arc && previousArc && SamePixels(arcPixels(plot), arcPixels(*previousArc)) &&
            plot.color == previousArc->color && plot.startAngle == previousArc->startAngle &&
            plot.arcAngle == previousArc->arcAngle)
            continue;
        paintPlot(painter, plot);
        previousArc = plot.arc ? &plot : nullptr;
    }
}

// A live point moves the cursor at every frame. Its dashed lines and its mark are pictures drawn
// once per colour and plot size and copied into place: stroking a dash pattern or an antialiased
// ring costs many times more, and the pixels come out the same.
const GraphControl::CursorLook& GraphControl::cursorLook() {
    CursorLook& look = cursorLook_;
    const qreal ratio = devicePixelRatioF();
    const QSize plot = plotRect().size() + QSize(1, 1);
    if (look.color == cursorColor_ && look.pixelRatio == ratio && look.plot == plot) return look;
    look.color = cursorColor_;
    look.pixelRatio = ratio;
    look.plot = plot;
    // A cosmetic dash: four pixels on, two off, from the frame on.
    const auto dashes = [this, ratio](QSize size, bool down) {
        QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(ratio, ratio);
        const int length = down ? size.height() : size.width();
        for (int at = 0; at < length; at += kDashPeriod)
            painter.fillRect(down ? QRect(0, at, 1, kDashOn) : QRect(at, 0, kDashOn, 1), cursorColor_);
        painter.end();
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(ratio);
        return pixmap;
    };
    look.across = dashes(QSize(plot.width(), 1), false);
    look.down = dashes(QSize(1, plot.height()), true);

    const int side = 2 * kCursorMarkReach + 1;
    QPixmap mark(QSize(side, side) * ratio);
    mark.setDevicePixelRatio(ratio);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(cursorColor_, 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(kCursorMarkReach + 0.5, kCursorMarkReach + 0.5), kCursorMarkRadius,
                        kCursorMarkRadius);
    look.mark = mark;
    return look;
}

void GraphControl::paintDynamic(QPainter& painter) {
    const QRect area = plotRect();
    // Called once for each strip to repaint: what lies outside the strip is not drawn at all.
    const QRect clip = painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() : rect();
    const CursorLook& look = cursorLook();
    const qreal ratio = look.pixelRatio;
    const auto copy = [&](const QPixmap& picture, const QRect& target, QPoint origin) {
        const QRect part = target & clip;
        if (part.isEmpty()) return;
        const QPoint from = part.topLeft() - origin;
        painter.drawPixmap(
            QRectF(part), picture,
            QRectF(from.x() * ratio, from.y() * ratio, part.width() * ratio, part.height() * ratio));
    };
    for (const Cursor& cursor : cursors_) {
        if (!cursor.shown) continue;
        const QPoint whole = toPixel(cursor.position.x(), cursor.position.y()).toPoint();
        // The crosshair runs along whole pixel rows and columns.
        copy(look.across, QRect(area.left(), whole.y(), look.plot.width(), 1), {area.left(), whole.y()});
        copy(look.down, QRect(whole.x(), area.top(), 1, look.plot.height()), {whole.x(), area.top()});
        const QPoint corner(whole.x() - kCursorMarkReach, whole.y() - kCursorMarkReach);
        copy(look.mark, QRect(corner, look.mark.deviceIndependentSize().toSize()), corner);
    }
}

QPointF GraphControl::clampToRange(const QPointF& value) const {
    return {std::clamp(value.x(), std::min(xLow(), xHigh()), std::max(xLow(), xHigh())),
            std::clamp(value.y(), std::min(yLow(), yHigh()), std::max(yLow(), yHigh()))};
}

void GraphControl::dragTo(const QPointF& pixel) {
    cursors_[dragging_].position = clampToRange(toValue(pixel));
    update();
    emit cursorMoved(dragging_);
}

void GraphControl::mousePressEvent(QMouseEvent* event) {
    if (!userInput_ || event->button() != Qt::LeftButton ||
        !plotRect().contains(event->position().toPoint())) {
        ChartBase::mousePressEvent(event);
        return;
    }
    // The nearest shown cursor jumps to the pointer and follows it until release.
    double best = INFINITY;
    dragging_ = -1;
    for (int i = 0; i < kMaxCursors; ++i) {
        if (!cursors_[i].shown) continue;
        const QPointF d = toPixel(cursors_[i].position.x(), cursors_[i].position.y()) - event->position();
        const double distance = std::hypot(d.x(), d.y());
        if (distance < best) {
            best = distance;
            dragging_ = i;
        }
    }
    if (dragging_ < 0) return;
    dragTo(event->position());
}

void GraphControl::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ >= 0 && (event->buttons() & Qt::LeftButton)) dragTo(event->position());
}

void GraphControl::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ >= 0 && event->button() == Qt::LeftButton) dragging_ = -1;
}
