// SPDX-License-Identifier: Apache-2.0
// A control's face (what it shows whatever its value: background, frame, groove) drawn once by the
// style into a picture that each paint copies, for the controls that a live loop repaints at every
// frame.
#pragma once

#include <QEvent>
#include <QPixmap>

#include <functional>

class QPainter;
class QWidget;

// The picture that draw paints at the widget's size and pixel ratio, or a null pixmap when one of
// its pixels lets what lies behind the widget show through (then it cannot stand for the face).
QPixmap OpaqueFace(const QWidget& widget, const std::function<void(QPainter&)>& draw);

// Whether a change of this kind can change how a face looks (style, palette, state, font).
bool ChangesFace(QEvent::Type type);
