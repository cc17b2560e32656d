// SPDX-License-Identifier: Apache-2.0
#include "rte/controls/readoutlabel.h"

#include "rte/controls/widgetface.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

namespace {

constexpr int kLongestShortNumber = 24;
// Numbers with their signs and separators, and the shares and pairs that readouts show beside them
// ("4.2/3.1 (85 %)").
constexpr char16_t kNumberCharacters[] = u"0123456789-+.,: /()%";
constexpr int kNumberCharacterCount = static_cast<int>(std::size(kNumberCharacters)) - 1;

int GlyphIndex(QChar c) {
    for (int i = 0; kNumberCharacters[i]; ++i)
        if (kNumberCharacters[i] == c.unicode()) return i;
    return -1;
}

// Every ordered pair of the characters side by side, each pair once: c0 c0 c1 c0 c2 ... (a de Bruijn
// sequence of order 2, as Lyndon words of length 1 and 2 in order, and the first character again).
QString EveryPairSideBySide() {
    QString text;
    for (int i = 0; i < kNumberCharacterCount; ++i) {
        text += QChar(kNumberCharacters[i]);
        for (int j = i + 1; j < kNumberCharacterCount; ++j) {
            text += QChar(kNumberCharacters[i]);
            text += QChar(kNumberCharacters[j]);
        }
    }
    text += QChar(kNumberCharacters[0]);
    return text;
}

} // namespace

bool ReadoutLabel::LaysOutWithoutKerning(const QFont& font) {
    static QHash<QString, bool> known;
    const QString key = font.key();
    const auto it = known.constFind(key);
    if (it != known.constEnd()) return it.value();
    // One line with every pair in it, laid out as the label lays out its text: each glyph must stand
    // one plain advance after the one before, and each character must be a glyph of its own (no
    // ligature), or a pair is laid out otherwise than as two looked-up glyphs.
    const QString text = EveryPairSideBySide();
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e9);
    layout.endLayout();
    // The line's glyphs in order, whichever runs the layout cut them into.
    QList<QPointF> positions;
    for (const QGlyphRun& run : line.glyphRuns())
        positions += run.positions();
    bool plain = positions.size() == text.size() && line.textLength() == text.size();
    qreal advance[kNumberCharacterCount];
    for (int i = 0; i < kNumberCharacterCount; ++i)
        advance[i] = metrics.horizontalAdvance(QChar(kNumberCharacters[i]));
    for (qsizetype i = 0; i + 1 < positions.size() && plain; ++i)
        plain = std::abs(positions[i + 1].x() - positions[i].x() - advance[GlyphIndex(text[i])]) < 1e-6;
    known.insert(key, plain);
    return plain;
}

bool ReadoutLabel::IsShortNumber(const QString& text) {
    if (text.isEmpty() || text.size() > kLongestShortNumber) return false;
    bool digit = false;
    for (QChar c : text) {
        if (GlyphIndex(c) < 0) return false;
        digit = digit || c.isDigit();
    }
    return digit;
}

bool ReadoutLabel::prepareGlyphs() {
    if (prepared_) return usable_;
    prepared_ = true;
    usable_ = false;
    rawFont_ = QRawFont::fromFont(font());
    if (!rawFont_.isValid() || !LaysOutWithoutKerning(font())) return false;
    const QFontMetricsF metrics(font());
    ascent_ = metrics.ascent();
    descent_ = metrics.descent();
    static_assert(std::tuple_size_v<decltype(glyphs_)> == kNumberCharacterCount, "one glyph per character");
    for (int i = 0; kNumberCharacters[i]; ++i) {
        const QChar c(kNumberCharacters[i]);
        const QList<quint32> index = rawFont_.glyphIndexesForString(QString(c));
        if (index.size() != 1 || (index[0] == 0 && c != u' ')) return false;
        glyphs_[static_cast<std::size_t>(i)] = {index[0], metrics.horizontalAdvance(c)};
    }
    run_.setRawFont(rawFont_);
    usable_ = true;
    return true;
}

void ReadoutLabel::changeEvent(QEvent* event) {
    // The font of the prepared glyphs (a style sheet sets it when the label is polished).
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) prepared_ = false;
    if (ChangesFace(event->type())) forgetFace();
    QLabel::changeEvent(event);
}

void ReadoutLabel::resizeEvent(QResizeEvent* event) {
    forgetFace();
    QLabel::resizeEvent(event);
}

ReadoutLabel::FaceShape ReadoutLabel::faceShape() const {
    return {size(), frameStyle(), lineWidth(), midLineWidth(), autoFillBackground()};
}

void ReadoutLabel::forgetFace() {
    face_ = Face::Unknown;
    facePixmap_ = QPixmap();
    // Until the face is known again the label is drawn as any label, on what lies behind it.
    if (testAttribute(Qt::WA_OpaquePaintEvent)) setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ReadoutLabel::drawFace(QPainter& painter) {
    // What the widget's background painting does, then the frame.
    if (testAttribute(Qt::WA_StyledBackground)) {
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    } else if (autoFillBackground()) {
        painter.fillRect(rect(), palette().brush(backgroundRole()));
    }
    drawFrame(&painter);
}

void ReadoutLabel::prepareFace() {
    if (face_ != Face::Unknown || size().isEmpty()) return;
    face_ = Face::SeeThrough;
    faceShape_ = faceShape();
    facePixmap_ = OpaqueFace(*this, [this](QPainter& painter) { drawFace(painter); });
    if (facePixmap_.isNull()) return;
    face_ = Face::Opaque;
    // From the next paint on, nothing behind the label is drawn for it.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

// Where the label lays out a line of plain text: its contents less margin and indent.
QRect ReadoutLabel::textRect() const {
    QRect rect = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    int indent = this->indent();
    if (indent < 0 && frameWidth()) indent = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
    if (indent > 0) {
        if (align & Qt::AlignLeft) rect.setLeft(rect.left() + indent);
        if (align & Qt::AlignRight) rect.setRight(rect.right() - indent);
        if (align & Qt::AlignTop) rect.setTop(rect.top() + indent);
        if (align & Qt::AlignBottom) rect.setBottom(rect.bottom() - indent);
    }
    return rect;
}

qreal ReadoutLabel::numberWidth(const QString& shown) const {
    qreal width = 0.0;
    for (QChar c : shown)
        width += glyphs_[static_cast<std::size_t>(GlyphIndex(c))].advance;
    return width;
}

void ReadoutLabel::drawNumber(QPainter& painter, const QString& shown, const QRect& rect) {
    indexes_.resize(shown.size());
    positions_.resize(shown.size());
    qreal width = 0.0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const Glyph& g = glyphs_[static_cast<std::size_t>(GlyphIndex(shown[i]))];
        indexes_[i] = g.index;
        positions_[i] = QPointF(width, ascent_);
        width += g.advance;
    }
    // As the label places a line: its height is ascent and descent, its width the advances'.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    const qreal height = ascent_ + descent_;
    qreal x = rect.left();
    if (align & Qt::AlignRight)
        x = rect.left() + rect.width() - width;
    else if (align & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - width) / 2;
    qreal y = rect.top();
    if (align & Qt::AlignBottom)
        y = rect.top() + rect.height() - height;
    else if (align & Qt::AlignVCenter)
        y = rect.top() + (rect.height() - height) / 2;

    const QPalette::ColorGroup group =
        !isEnabled() ? QPalette::Disabled : (isActiveWindow() ? QPalette::Active : QPalette::Inactive);
    painter.setPen(QPen(palette().brush(group, foregroundRole()), 0));
    run_.setGlyphIndexes(indexes_);
    run_.setPositions(positions_);
    painter.drawGlyphRun(QPointF(x, y), run_);
}

void ReadoutLabel::paintEvent(QPaintEvent* event) {
    if (face_ != Face::Unknown && !(faceShape_ == faceShape())) {
        // The background was switched on or off, or the frame changed (no event says so): drawn
        // again on what lies behind, with the face found anew.
        forgetFace();
        update();
    }
    // Painted on what lies behind it (its background included) until the face is known.
    const bool faceCopied = testAttribute(Qt::WA_OpaquePaintEvent) && face_ == Face::Opaque;
    const QString shown = text();
    const bool selectable =
        textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A number wider than the room is clipped and placed as the label sees fit: left to it.
    const bool drawnFromGlyphs = IsShortNumber(shown) && textFormat() != Qt::RichText && !wordWrap() &&
                                 !selectable && pixmap().isNull() && prepareGlyphs();
    const QRect rect = drawnFromGlyphs ? textRect() : QRect();
    if (!drawnFromGlyphs || numberWidth(shown) > rect.width()) {
        if (faceCopied) {
            QPainter painter(this);
            painter.drawPixmap(0, 0, facePixmap_);
        }
        QLabel::paintEvent(event);
        prepareFace();
        return;
    }
    QPainter painter(this);
    if (faceCopied)
        painter.drawPixmap(0, 0, facePixmap_);
    else
        drawFrame(&painter);
    drawNumber(painter, shown, rect);
    painter.end();
    prepareFace();
}
