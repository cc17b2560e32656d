// SPDX-License-Identifier: Apache-2.0
#include "rte/controls/ledcontrol.h"

#include <QPainter>
#include <QRadialGradient>

void LedControl::setOn(bool on) {
    // An unchanged state returns early, so setting it again and again causes no repaint.
    if (on_ == on) return;
    on_ = on;
    update();
}

void LedControl::setOnColor(const QColor& color) {
    onColor_ = color;
    update();
}

void LedControl::setOffColor(const QColor& color) {
    offColor_ = color;
    update();
}

void LedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel stays free on each side for the outline: at 18 by 18, side is 16 and body starts
    // at (1, 1). In an oblong widget the disc is centred along the longer side.
    const qreal side = std::min(width(), height()) - 2.0;
    const QRectF body((width() - side) / 2, (height() - side) / 2, side, side);
    QColor base = on_ ? onColor_ : offColor_;
    if (!isEnabled()) base = base.lighter(160);
    QRadialGradient shine(body.center() - QPointF(side / 5, side / 5), side * 0.7);
    shine.setColorAt(0.0, base.lighter(on_ ? 170 : 135));
    shine.setColorAt(1.0, base);
    painter.setPen(QPen(base.darker(160), 1.0));
    painter.setBrush(shine);
    painter.drawEllipse(body);
}
