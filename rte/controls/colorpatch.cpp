// SPDX-License-Identifier: Apache-2.0
#include "rte/controls/colorpatch.h"

#include <QPainter>

// Stores the fill and border colours and schedules a repaint when they are set.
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
    painter.fillRect(rect(), borderColor_);
    // Inset by one pixel, so the border colour stays visible as a frame.
    painter.fillRect(rect().adjusted(1, 1, -1, -1), color_);
}
