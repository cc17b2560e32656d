// SPDX-License-Identifier: Apache-2.0
#include "rte/controls/plaintextcells.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace {

// A teach table holds at most a few hundred distinct numbers; a bound keeps a long session's cache
// from growing with every value ever shown.
constexpr qsizetype kMostTexts = 4096;

QPalette::ColorGroup ColorGroupOf(const QStyleOptionViewItem& option) {
    if (!(option.state & QStyle::State_Enabled)) return QPalette::Disabled;
    return (option.state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
}

} // namespace

const QStaticText& PlainTextCells::laidOut(const QString& text, const QFont& font) const {
    if (font != font_ || texts_.size() >= kMostTexts) {
        texts_.clear();
        font_ = font;
    }
    auto found = texts_.find(text);
    if (found == texts_.end()) {
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        laid.prepare(QTransform(), font);
        found = texts_.insert(text, laid);
    }
    return *found;
}

void PlainTextCells::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    constexpr auto kOwnLook = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    if ((opt.features & kOwnLook) || opt.text.contains(QLatin1Char('\n'))) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Where the style puts the text: the cell less the focus frame's margin and a pixel on each side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    const QStaticText* text = nullptr;
    if (!opt.text.isEmpty()) {
        text = &laidOut(opt.text, opt.font);
        if (std::ceil(text->size().width()) > textRect.width()) {
            QStyledItemDelegate::paint(painter, option, index); // the style elides it
            return;
        }
    }

    const QPalette::ColorGroup group = ColorGroupOf(opt);
    const bool selected = opt.state & QStyle::State_Selected;
    if (opt.backgroundBrush.style() != Qt::NoBrush) painter->fillRect(opt.rect, opt.backgroundBrush);
    if (selected) painter->fillRect(opt.rect, opt.palette.brush(group, QPalette::Highlight));
    if (text) {
        // Across the cell as a line of that width places it (to the fraction of a pixel), down the
        // cell as the style places the line's box.
        const qreal width = text->size().width();
        const Qt::Alignment across = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
        qreal x = textRect.x();
        if (across & Qt::AlignRight)
            x += textRect.width() - width;
        else if (across & Qt::AlignHCenter)
            x += (textRect.width() - width) / 2;
        const QSize box(static_cast<int>(std::ceil(width)),
                        static_cast<int>(std::ceil(text->size().height())));
        const qreal y =
            QStyle::alignedRect(opt.direction, opt.displayAlignment & Qt::AlignVertical_Mask, box, textRect)
                .y();
        const QPen pen = painter->pen();
        painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawStaticText(QPointF(x, y), *text);
        painter->setPen(pen);
    }
    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = opt.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}
