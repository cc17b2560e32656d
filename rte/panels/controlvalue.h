// SPDX-License-Identifier: Apache-2.0
// Small conversions shared by the value and attribute calls. Internal to the layer.
#pragma once

#include <QColor>
#include <QString>

class QComboBox;
class QWidget;

namespace hue3 {

// Colours travel as 0x00RRGGBB ints.
inline QColor ColorFromRgb(int rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb) & 0xFFFFFFu);
}
inline int RgbFromColor(const QColor& color) {
    return static_cast<int>(color.rgb() & 0xFFFFFFu);
}

// A ring's item values: its "ringValues" property ("0,1,2") or else the item indexes.
int RingValueAt(const QComboBox* ring, int index);
int RingIndexOf(const QComboBox* ring, int value); // -1 when no item has that value

// The number a text starts with (as a numeric indicator shows it); false when there is none.
bool LeadingNumber(const QString& text, double& value);
// A number as a text control shows it: with the control's "precision" property (digits after the
// point) when it has one.
QString NumberText(const QWidget* widget, double value, bool integral);

} // namespace hue3
