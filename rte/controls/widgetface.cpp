// SPDX-License-Identifier: Apache-2.0
#include "rte/controls/widgetface.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

// Draws a control's look into an off-screen image and returns it only if every pixel came out
// opaque; the second function picks the events that can alter that look.
QPixmap OpaqueFace(const QWidget& widget, const std::function<void(QPainter&)>& draw) {
    if (widget.size().isEmpty()) return {};
    const qreal ratio = widget.devicePixelRatioF();
    // Sized in device pixels: a 100x20 widget at ratio 2 gets 200x40, while draw still works in
    // widget coordinates.
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Starting transparent makes any pixel that draw leaves untouched fail the alpha test below.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        draw(painter);
    }
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (qAlpha(line[x]) != 255) return {};
    }
    return QPixmap::fromImage(image);
}

bool ChangesFace(QEvent::Type type) {
    switch (type) {
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
    case QEvent::ActivationChange:
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ContentsRectChange:
        return true;
    default:
        return false;
    }
}
