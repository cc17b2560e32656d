// SPDX-License-Identifier: Apache-2.0
#include "rte/controls/colorbutton.h"

#include "rte/core/popups.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// Makes a colour patch clickable: a left click or a key press ends in choose(), which asks
// ColorSelectPopup for a colour. The new value is stored before colorChosen is emitted, so a slot
// that reads rgbValue() gets it. Painting lays the hex text and the focus frame over the base
// patch.
ColorButton::ColorButton(QWidget* parent) : ColorPatch(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void ColorButton::choose() {
    if (!isEnabled()) return;
    int chosen = 0;
    // Any answer but 1 keeps the old colour and raises no signal.
    if (ColorSelectPopup("COLOR", rgbValue(), chosen) != 1) return;
    setRgbValue(chosen);
    emit colorChosen();
}

void ColorButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) choose();
    ColorPatch::mouseReleaseEvent(event);
}

void ColorButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        choose();
    else
        ColorPatch::keyPressEvent(event);
}

void ColorButton::paintEvent(QPaintEvent* event) {
    ColorPatch::paintEvent(event);
    // The value in hex on the patch, in black or white, whichever reads on it; greyed when dimmed.
    QPainter painter(this);
    const QColor c = color();
    // Weighted brightness from 0 to 255: pure red gives 76 and white text, pure green 150 and
    // black.
    const bool dark = 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue() < 140;
    QColor text = dark ? Qt::white : Qt::black;
    if (!isEnabled()) text.setAlpha(110);
    painter.setPen(text);
    painter.drawText(rect(), Qt::AlignCenter, QString("#%1").arg(rgbValue(), 6, 16, QChar('0')).toUpper());
    if (hasFocus()) {
        painter.setPen(QPen(palette().highlight().color(), 1.0, Qt::DashLine));
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}
