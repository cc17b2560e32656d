// SPDX-License-Identifier: Apache-2.0
// GraphControl: the graph of the panels (colour plane, zoom view, recorder graphs). Point sets joined
// by lines, ellipse arcs, manual or automatic axis ranges, and up to four crosshair cursors, of which
// the user can drag the nearest one with the mouse (not in indicator mode).
//
// In a form: <widget class="GraphControl"> promoted from QWidget, header rte/controls/graphcontrol.h.
// Properties besides those of the chart frame: xMin, xMax, cursorCount (cursors shown from the
// start, 0..4, placed in the middle of the ranges), cursorColor.
#pragma once

#include "rte/controls/chartbase.h"

#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <vector>

class GraphControl : public hue3::ChartBase {
    Q_OBJECT
    Q_PROPERTY(double xMin READ xMin WRITE setXMin)
    Q_PROPERTY(double xMax READ xMax WRITE setXMax)
    Q_PROPERTY(int cursorCount READ cursorCount WRITE setCursorCount)
    Q_PROPERTY(QColor cursorColor READ cursorColor WRITE setCursorColor)

public:
    static constexpr int kMaxCursors = 4;

    explicit GraphControl(QWidget* parent = nullptr);

    double xMin() const { return xMin_; }
    void setXMin(double value) { setXRange(value, xMax_); }
    double xMax() const { return xMax_; }
    void setXMax(double value) { setXRange(xMin_, value); }
    void setXRange(double min, double max);
    // Automatic range from the plots, per axis (false = the manual range).
    void setAutoScale(Qt::Orientation axis, bool on);
    bool autoScale(Qt::Orientation axis) const;

    // Plots; handles count from 1 and are not reused while the graph lives.
    int addPoints(std::vector<QPointF> points, const QColor& color, int pointStyle, bool connected);
    // A plot of many points drawn by pixel columns: each column shows the lowest and the highest
    // point that falls into it, joined to its neighbours, so that its cost depends on the width of
    // the graph and not on the number of points, and a spike of one point among thousands shows.
    // highs, when given, holds a second y for every point: the point is then a band from y to it.
    int addColumnPlot(std::vector<QPointF> points, std::vector<double> highs, const QColor& color);
    // Extends a plot in place by further points (a band plot by points of no height).
    bool appendPoints(int handle, const QPointF* points, int n);
    // Replaces the points of a column plot (highs as for addColumnPlot, or null), keeping its memory
    // for the new ones: a plot redrawn from scratch again and again takes no fresh memory each time.
    bool replacePoints(int handle, const QPointF* points, const double* highs, int n);
    int addArc(const QRectF& bounds, double startAngle, double arcAngle, const QColor& color);
    bool removePlot(int handle);
    void removeAllPlots();
    int plotCount() const { return static_cast<int>(plots_.size()); }

    int cursorCount() const;
    void setCursorCount(int count);
    QColor cursorColor() const { return cursorColor_; }
    void setCursorColor(const QColor& color);
    // Cursors count from 0 here. Placing a cursor shows it. A program placement raises no signal.
    bool setCursorPosition(int cursor, const QPointF& position);
    bool cursorPosition(int cursor, QPointF& position) const;

    // Indicator mode: the cursors do not follow the mouse.
    void setUserInput(bool on) { userInput_ = on; }

signals:
    // The user moved a cursor (press or drag). Not raised by setCursorPosition.
    void cursorMoved(int cursor);

protected:
    double xLow() const override;
    double xHigh() const override;
    double yLow() const override;
    double yHigh() const override;
    void paintStatic(QPainter& painter) override;
    void paintDynamic(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Plot {
        int handle = 0;
        bool arc = false;
        std::vector<QPointF> points;
        QRectF bounds;
        double startAngle = 0.0, arcAngle = 0.0;
        QColor color;
        int pointStyle = 0;
        bool connected = true;
        bool byColumns = false;
        std::vector<double> highs; // of a column plot with bands
    };
    struct Cursor {
        bool shown = false;
        QPointF position;
    };

    Plot* findPlot(int handle);
    void paintPlot(QPainter& painter, const Plot& plot) const;
    void paintColumns(QPainter& painter, const Plot& plot) const;
    QRegion cursorRegion(const QPointF& position) const; // what a cursor at position covers
    QRectF arcPixels(const Plot& plot) const;
    const QRectF& dataBounds() const;
    void dragTo(const QPointF& pixel);
    QPointF clampToRange(const QPointF& value) const;

    double xMin_ = 0.0, xMax_ = 100.0;
    bool autoX_ = false, autoY_ = false;
    mutable QRectF dataBounds_; // of all plots, for automatic ranges
    mutable bool boundsValid_ = true;
    std::vector<Plot> plots_;
    int nextHandle_ = 1;
    Cursor cursors_[kMaxCursors];
    QColor cursorColor_{0xd9, 0x48, 0x1c};
    // The cursor's look, drawn once per colour and plot size: its dashed lines and its mark.
    struct CursorLook {
        QColor color;
        qreal pixelRatio = 0.0;
        QSize plot;
        QPixmap across, down, mark;
    };
    const CursorLook& cursorLook();
    CursorLook cursorLook_;
    bool userInput_ = true;
    int dragging_ = -1;
};
