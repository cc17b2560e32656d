// SPDX-License-Identifier: Apache-2.0
#include "rte/controls/levelbar.h"

#include "rte/controls/widgetface.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

LevelBar::Shape LevelBar::shape() const {
    return {size(), orientation(), invertedAppearance(), textDirection()};
}

void LevelBar::forget() {
    laidOut_ = false;
    face_ = Face::Unknown;
    facePixmap_ = QPixmap();
}

void LevelBar::changeEvent(QEvent* event) {
    if (ChangesFace(event->type())) forget();
    QProgressBar::changeEvent(event);
}

void LevelBar::resizeEvent(QResizeEvent* event) {
    forget();
    QProgressBar::resizeEvent(event);
}

QString LevelBar::text() const {
    return optionWithoutText_ ? QString() : QProgressBar::text();
}

// The base fills the option's text through the virtual text(), which returns an empty string while
// the flag is set and so skips the formatting. The flag is cleared afterwards so that other
// callers still get the real text.
void LevelBar::initStyleOption(QStyleOptionProgressBar* option) const {
    optionWithoutText_ = !isTextVisible();
    QProgressBar::initStyleOption(option);
    optionWithoutText_ = false;
}

void LevelBar::layOut() const {
    if (laidOut_ && laidOutFor_ == shape()) return;
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    contents_ = style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this);
    laidOutFor_ = shape();
    laidOut_ = true;
}

int LevelBar::chunkRoom() const {
    layOut();
    return orientation() == Qt::Horizontal ? contents_.width() : contents_.height();
}

int LevelBar::chunkPixels(int value) const {
    // 64 bits, since a wide range or its product with the room can overflow an int. With 0..200 on
    // 100 pixels, 50 and 51 both give 25, and 52 gives 26.
    const qint64 span = qint64(maximum()) - minimum();
    return span > 0 ? static_cast<int>((qint64(value) - minimum()) * chunkRoom() / span) : 0;
}

int LevelBar::level() const {
    // The kept level counts only while value() is what it was when the level was stored; once
    // something else changes it, value() wins.
    return hasLevel_ && levelShownAs_ == value() ? level_ : value();
}

void LevelBar::takeValue(int value) {
    // Repainted with the rest of the window, not at once on its own as setValue would.
    const bool wasDisabled = testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setValue(value);
    // Restored before update(), which does nothing while updates are disabled.
    setAttribute(Qt::WA_UpdatesDisabled, wasDisabled);
    update();
}

void LevelBar::setLevel(int value) {
    if (value == level()) return;
    // Compared with the bar's own value, not the last level, so that steps smaller than a pixel
    // add up until the chunk moves.
    if (isTextVisible() || chunkPixels(value) != chunkPixels(this->value())) takeValue(value);
    level_ = value;
    levelShownAs_ = this->value();
    hasLevel_ = true;
}

void LevelBar::syncLevel() {
    if (!hasLevel_) return;
    hasLevel_ = false;
    // A level outside the present range is dropped and the bar keeps its own value.
    if (level_ >= minimum() && level_ <= maximum() && level_ != value()) takeValue(level_);
}

bool LevelBar::prepareFace(const QStyleOptionProgressBar& option) {
    if (option.textVisible || size().isEmpty()) return false;
    if (face_ != Face::Unknown && faceFor_ == shape()) return face_ == Face::Opaque;
    faceFor_ = shape();
    // Set before the attempt, so that a null face is remembered and not tried again until forget()
    // or a new shape.
    face_ = Face::SeeThrough;
    // The whole bar as the style draws it, with an empty chunk.
    QStyleOptionProgressBar empty = option;
    empty.progress = empty.minimum;
    facePixmap_ = OpaqueFace(*this, [&](QPainter& painter) {
        style()->drawControl(QStyle::CE_ProgressBar, &empty, &painter, this);
    });
    if (facePixmap_.isNull()) return false;
    face_ = Face::Opaque;
    return true;
}

void LevelBar::paintEvent(QPaintEvent* event) {
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    if (!prepareFace(option)) {
        QProgressBar::paintEvent(event);
        return;
    }
    // prepareFace() does not touch contents_, so it is brought up to date here, before the chunk's
    // rectangle is taken from it.
    layOut();
    QPainter painter(this);
    painter.drawPixmap(0, 0, facePixmap_);
    // The chunk, as the style draws it over the empty bar.
    option.rect = contents_;
    style()->drawControl(QStyle::CE_ProgressBarContents, &option, &painter, this);
}
