// SPDX-License-Identifier: Apache-2.0
#include "rte/panels/controlvalue.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QStringList>

namespace hue3 {

namespace {
QList<int> RingValues(const QComboBox* ring) {
    QList<int> values;
    for (const QString& part : ring->property("ringValues").toString().split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok, 0);
        if (!ok) return {}; // a broken list is ignored as a whole rather than half used
        values.append(v);
    }
    return values;
}
} // namespace

int RingValueAt(const QComboBox* ring, int index) {
    const QList<int> values = RingValues(ring);
    return index >= 0 && index < values.size() ? values[index] : index;
}

int RingIndexOf(const QComboBox* ring, int value) {
    const QList<int> values = RingValues(ring);
    if (values.isEmpty()) return value >= 0 && value < ring->count() ? value : -1;
    const auto index = static_cast<int>(values.indexOf(value));
    return index < ring->count() ? index : -1;
}

bool LeadingNumber(const QString& text, double& value) {
    static const QRegularExpression number(R"(^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)");
    const auto match = number.match(text);
    if (!match.hasMatch()) return false;
    value = match.captured(0).trimmed().toDouble();
    return true;
}

QString NumberText(const QWidget* widget, double value, bool integral) {
    // A form's property is a dynamic one: looked for among those first, since a lookup by name
    // searches every property of the widget's classes before it (a live loop writes numbers at
    // every frame).
    static const QByteArray kPrecision("precision");
    if (widget->dynamicPropertyNames().contains(kPrecision))
        return QString::number(value, 'f', widget->property(kPrecision.constData()).toInt());
    if (integral) return QString::number(static_cast<long long>(value));
    return QString::number(value, 'g', 10);
}

} // namespace hue3
