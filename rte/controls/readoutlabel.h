// SPDX-License-Identifier: Apache-2.0
// ReadoutLabel: the label of every form. A live loop writes a new number into a few readouts at
// every frame; a plain label lays out and shapes its text anew each time. A short number (digits,
// sign, point, spaces, and the slash, brackets and percent sign of a pair or a share) is drawn here
// as one run of glyphs looked up once per font, placed exactly where the label would place it, when
// the font kerns none of these characters; any other text is left to the label.
//
// The label's face (its background and frame, as the style and a style sheet draw them) does not
// change from one number to the next either: it is drawn once into a pixmap and copied. A face
// without a transparent pixel also covers everything behind it, so the label is then marked opaque
// and nothing behind it is painted again for a new number. A face that lets the panel show through
// is drawn as before.
#pragma once

#include <QChar>
#include <QFont>
#include <QGlyphRun>
#include <QLabel>
#include <QPixmap>
#include <QRawFont>

#include <array>

class ReadoutLabel : public QLabel {
    Q_OBJECT

public:
    explicit ReadoutLabel(QWidget* parent = nullptr) : QLabel(parent) {}

    // The characters drawn from prepared glyphs, and the longest text drawn that way.
    static bool IsShortNumber(const QString& text);
    // Whether the font lays out every pair of those characters as their two advances (no kerning, no
    // ligature): only then is a run of looked-up glyphs what the label's own layout gives. Found once
    // per font.
    static bool LaysOutWithoutKerning(const QFont& font);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0.0;
    };
    bool prepareGlyphs(); // for the current font; false when it lacks one of the characters
    QRect textRect() const;
    qreal numberWidth(const QString& shown) const;
    void drawNumber(QPainter& painter, const QString& shown, const QRect& textRect);
    void forgetFace();
    void drawFace(QPainter& painter); // background and frame as the style draws them
    void prepareFace();

    // What the face depends on that no event announces.
    struct FaceShape {
        QSize size;
        int frameStyle = 0, lineWidth = 0, midLineWidth = 0;
        bool autoFill = false;
        bool operator==(const FaceShape&) const = default;
    };
    FaceShape faceShape() const;
    enum class Face { Unknown, Opaque, SeeThrough };
    Face face_ = Face::Unknown;
    FaceShape faceShape_; // when the face was found
    QPixmap facePixmap_;
    bool prepared_ = false;
    bool usable_ = false;
    QRawFont rawFont_;
    qreal ascent_ = 0.0, descent_ = 0.0;
    std::array<Glyph, 20> glyphs_;
    QGlyphRun run_;
    QList<quint32> indexes_;
    QList<QPointF> positions_;
};
