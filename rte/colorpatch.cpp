/*
 * Paints a colour as a rounded rectangle with a border, and schedules a repaint when it changes.
 */
#include "rte/colorpatch.h"

#include <QPainter>

void ColorPatch::setColor(const QColor& color) {
    if (color_ == color) return;
    color_ = color;
    update();
}

void ColorPatch::setBorderColor(const QColor& color) {
    borderColor_ = color;
    update();
}

void ColorPatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(borderColor_, 1.0));
    painter.setBrush(color_);
    // Inset by half a pixel, the 1-wide pen exactly covers the outermost pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}
