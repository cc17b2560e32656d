// LevelBar: the bar of every form. A live loop writes a new value into its bars at every frame, and
// a bar is drawn again whenever its chunk moves a pixel; the style (a style sheet's above all) then
// lays out and draws the whole bar, its frame included. Here the empty bar (background and frame,
// as the style draws it) is drawn once into a pixmap and copied, and only the chunk is drawn over it
// by the style. A bar whose empty face lets the panel show through, or that shows a text, is drawn
// as any bar.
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

protected:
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

    mutable Shape laidOutFor_;
    mutable bool laidOut_ = false;
    mutable QRect contents_;
    enum class Face { Unknown, Opaque, SeeThrough };
    Face face_ = Face::Unknown;
    Shape faceFor_;
    QPixmap facePixmap_;
};
