// SPDX-License-Identifier: Apache-2.0
// Row label column of the tables: paints each label's own background and text colour under every
// widget style (the stock header lets the style decide, and some styles ignore the colours).
#pragma once

#include <QHeaderView>

class QTableWidget;

namespace hue3 {

class RowLabelHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit RowLabelHeader(QWidget* parent = nullptr) : QHeaderView(Qt::Vertical, parent) {}

    // Puts a row label header on the table, keeping the look the form gave the old one.
    static void install(QTableWidget* table);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

} // namespace hue3
