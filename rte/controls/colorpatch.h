// SPDX-License-Identifier: Apache-2.0
// ColorPatch: a plain rectangle filled with a colour value (0x00RRGGBB). In a form:
// <widget class="ColorPatch"> promoted from QWidget, header rte/controls/colorpatch.h; properties color,
// borderColor.
#pragma once

#include <QColor>
#include <QWidget>

class ColorPatch : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)

public:
    // It paints every one of its pixels: what lies below is not painted when its colour changes.
    explicit ColorPatch(QWidget* parent = nullptr) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    int rgbValue() const { return static_cast<int>(color_.rgb() & 0xFFFFFF); }
    void setRgbValue(int rgb) { setColor(QColor::fromRgb(static_cast<QRgb>(rgb & 0xFFFFFF))); }
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);
    QSize sizeHint() const override { return {60, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_{Qt::black};
    QColor borderColor_{0x9a, 0xa3, 0xae};
};
