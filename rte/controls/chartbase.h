// SPDX-License-Identifier: Apache-2.0
// Common frame of the painted graph controls: title, axes with manual ranges and names, light grid.
// The frame and everything that changes rarely is painted once into a cached picture; only what
// moves (cursors, strip-chart traces) is painted per frame, so a live loop costs little.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QRegion>
#include <QWidget>

namespace hue3 {

class ChartBase : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString xName READ xName WRITE setXName)
    Q_PROPERTY(QString yName READ yName WRITE setYName)
    Q_PROPERTY(double yMin READ yMin WRITE setYMin)
    Q_PROPERTY(double yMax READ yMax WRITE setYMax)
    Q_PROPERTY(bool gridVisible READ gridVisible WRITE setGridVisible)
    Q_PROPERTY(QColor frameColor READ frameColor WRITE setFrameColor)
    Q_PROPERTY(QColor plotBackground READ plotBackground WRITE setPlotBackground)
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor)
    Q_PROPERTY(QColor labelColor READ labelColor WRITE setLabelColor)

public:
    explicit ChartBase(QWidget* parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString& text);
    QString xName() const { return xName_; }
    void setXName(const QString& text);
    QString yName() const { return yName_; }
    void setYName(const QString& text);
    double yMin() const { return yMin_; }
    void setYMin(double value);
    double yMax() const { return yMax_; }
    void setYMax(double value);
    void setYRange(double min, double max);
    bool gridVisible() const { return gridVisible_; }
    void setGridVisible(bool on);
    QColor frameColor() const { return frameColor_; }
    void setFrameColor(const QColor& color);
    QColor plotBackground() const { return plotBackground_; }
    void setPlotBackground(const QColor& color);
    QColor gridColor() const { return gridColor_; }
    void setGridColor(const QColor& color);
    QColor labelColor() const { return labelColor_; }
    void setLabelColor(const QColor& color);

    QSize sizeHint() const override { return {320, 220}; }

    // Axis units <-> widget pixels, as the chart currently draws them.
    QPointF toPixel(double x, double y) const;
    QPointF toValue(const QPointF& pixel) const;
    QRect plotRect() const;

protected:
    // Axis range along x as the chart draws it (a graph's own range, a strip chart's points).
    virtual double xLow() const = 0;
    virtual double xHigh() const = 0;
    virtual double yLow() const { return yMin_; }
    virtual double yHigh() const { return yMax_; }
    // Painted into the cached picture, clipped to the plot area.
    virtual void paintStatic(QPainter&) {}
    // Painted on top at every repaint, clipped to the plot area.
    virtual void paintDynamic(QPainter&) {}

    // Drops the cached picture, e.g. after plots or ranges changed.
    void invalidate();
    // Repaints the plot area only, for what changes inside it; the frame around it stays.
    void updatePlotArea();
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuildCache();
    void layoutPlotRect() const;
    void paintFrame(QPainter& painter);

    QString title_, xName_, yName_;
    double yMin_ = 0.0, yMax_ = 100.0;
    bool gridVisible_ = true;
    QColor frameColor_{0xf4, 0xf5, 0xf7};
    QColor plotBackground_{Qt::white};
    QColor gridColor_{0xe3, 0xe6, 0xea};
    QColor labelColor_{0x3c, 0x44, 0x4f};
    QPixmap cache_;
    bool cacheValid_ = false;
    mutable QRect plotRect_;
    mutable bool layoutValid_ = false;
};

// Tick positions at round steps inside [low, high], about `target` of them.
QList<double> NiceTicks(double low, double high, int target);

// The pieces of region as at most `most` rectangles, each piece whole inside one of them, merged
// pairwise where that adds the least area (they may overlap); a region of very many pieces is its
// bounding rectangle.
QList<QRect> FewStrips(const QRegion& region, int most);

} // namespace hue3
