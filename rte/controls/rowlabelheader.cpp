// SPDX-License-Identifier: Apache-2.0
#include "rte/controls/rowlabelheader.h"

#include <QPainter>
#include <QTableWidget>

namespace hue3 {

// Reads each setting from the old header before the swap, because setVerticalHeader deletes the
// header it replaces; a pointer to the old one is dead afterwards.
void RowLabelHeader::install(QTableWidget* table) {
    QHeaderView* old = table->verticalHeader();
    auto* header = new RowLabelHeader(table);
    // isHidden tells whether the header was hidden on purpose; isVisible would also be false while
    // the table's window is not shown yet.
    header->setVisible(!old->isHidden());
    header->setMinimumSectionSize(old->minimumSectionSize());
    header->setDefaultSectionSize(old->defaultSectionSize());
    header->setDefaultAlignment(old->defaultAlignment());
    header->setHighlightSections(old->highlightSections());
    header->setSectionsClickable(old->sectionsClickable());
    // Section 0's mode is given to the whole header. Without rows there is no section to ask, and
    // the new header keeps its default mode.
    if (old->count() > 0) header->setSectionResizeMode(old->sectionResizeMode(0));
    header->setStretchLastSection(old->stretchLastSection());
    // Room for two digits even before the first label is set.
    header->setMinimumWidth(header->fontMetrics().horizontalAdvance(QStringLiteral("00")) + 14);
    table->setVerticalHeader(header);
}

void RowLabelHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) return;
    const QVariant background = model()->headerData(logicalIndex, orientation(), Qt::BackgroundRole);
    const QVariant foreground = model()->headerData(logicalIndex, orientation(), Qt::ForegroundRole);
    // A label with no background of its own goes to the stock painting, so its text colour is then
    // up to the style.
    if (!background.canConvert<QBrush>() || qvariant_cast<QBrush>(background).style() == Qt::NoBrush) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    painter->save();
    painter->fillRect(rect, qvariant_cast<QBrush>(background));
    // The fill covers the section's edges, so the bottom and right grid lines are drawn over it by
    // hand.
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->setPen(foreground.canConvert<QBrush>() ? qvariant_cast<QBrush>(foreground).color()
                                                    : palette().color(QPalette::ButtonText));
    const QVariant text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole);
    painter->drawText(rect.adjusted(3, 0, -3, 0), static_cast<int>(defaultAlignment()), text.toString());
    painter->restore();
}

} // namespace hue3
