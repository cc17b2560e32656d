// SPDX-License-Identifier: Apache-2.0
// PlainTextCells: the item delegate of every table. A cell that holds only text on a background (the
// tables here have no icons or check boxes) is painted without the style's text layout: each distinct
// text is laid out once per font and drawn from the glyph cache after that, where the style would
// shape it three times per paint. The SEPARATION list repaints up to 465 rows after every edit of the
// teach table, and the teach table repaints while GO marks the recognised row. Anything else (an
// icon, a check box, a text wider than its cell, which the style elides) is left to the style.
#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

class PlainTextCells : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const QStaticText& laidOut(const QString& text, const QFont& font) const;

    // Laid-out texts for one font; emptied when the font changes or the cache grows past its bound.
    mutable QHash<QString, QStaticText> texts_;
    mutable QFont font_;
};
