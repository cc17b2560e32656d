// SPDX-License-Identifier: Apache-2.0
// LevelBar: the bar of every form. A live loop writes a new value into its bars at every frame, and
// a bar is drawn again whenever its chunk moves a pixel; the style (a style sheet's above all) then
// lays out and draws the whole bar, its frame included. Here the empty bar (background and frame,
// as the style draws it) is drawn once into a pixmap and copied, and only the chunk is drawn over it
// by the style. A bar whose empty face lets the panel show through, or that shows a text, is drawn
// as any bar.
//
// A new value that does not move the chunk by a pixel is only kept (level()): the bar's own setValue
// asks the style for the bar's layout at every value, which costs more than most frames' drawing.
#pragma once

#include <QPixmap>
#include <QProgressBar>
#include <QRect>

class QStyleOptionProgressBar;

class LevelBar : public QProgressBar {
    Q_OBJECT

public:
    explicit LevelBar(QWidget* parent = nullptr) : QProgressBar(parent) {}

    // The length in pixels that the chunk grows along, as the style lays the bar out.
    int chunkRoom() const;
    // The pixels of the chunk at a value.
    int chunkPixels(int value) const;

    // The value last set with setLevel (within the range); value() may lag it by less than a pixel.
    int level() const;
    // Takes a value within the range: the bar's own value follows, and the bar is repainted with
    // the rest of its window, when the chunk moves a pixel (or the bar shows its value as text).
    void setLevel(int value);
    // The bar's own value catches up with the level, within the range (after the range changed).
    void syncLevel();

    // The bar's text, formatted anew at each call; style options (the bar's own setValue makes one
    // at every value) go without it while it is not shown.
    QString text() const override;

protected:
    void initStyleOption(QStyleOptionProgressBar* option) const override;

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the layout and the empty face depend on, besides the events that forget them.
    struct Shape {
        QSize size;
        Qt::Orientation orientation = Qt::Horizontal;
        bool inverted = false;
        QProgressBar::Direction direction = QProgressBar::TopToBottom;
        bool operator==(const Shape&) const = default;
    };
    Shape shape() const;
    void forget();
    void layOut() const;                                     // the contents rectangle, once per shape
    bool prepareFace(const QStyleOptionProgressBar& option); // false: drawn as any bar

    void takeValue(int value);

    mutable bool optionWithoutText_ = false;
    int level_ = 0;
    int levelShownAs_ = 0; // value() when level_ was set
    bool hasLevel_ = false;
    mutable Shape laidOutFor_;
    mutable bool laidOut_ = false;
    mutable QRect contents_;
    enum class Face { Unknown, Opaque, SeeThrough };
    Face face_ = Face::Unknown;
    Shape faceFor_;
    QPixmap facePixmap_;
};
