// ReadoutLabel: the label of every form. A live loop writes a new number into a few readouts at
// every frame; a plain label lays out and shapes its text anew each time. A short number (digits,
// sign, point, spaces) is drawn here as one run of glyphs looked up once per font, placed exactly
// where the label would place it; any other text is left to the label.
#pragma once

#include <QChar>
#include <QFont>
#include <QLabel>
#include <QGlyphRun>
#include <QRawFont>

#include <array>

class ReadoutLabel : public QLabel {
    Q_OBJECT

public:
    explicit ReadoutLabel(QWidget* parent = nullptr) : QLabel(parent) {}

    // The characters drawn from prepared glyphs, and the longest text drawn that way.
    static bool IsShortNumber(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0.0;
    };
    bool prepareGlyphs(); // for the current font; false when it lacks one of the characters
    QRect textRect() const;

    bool prepared_ = false;
    bool usable_ = false;
    QRawFont rawFont_;
    qreal ascent_ = 0.0, descent_ = 0.0;
    std::array<Glyph, 16> glyphs_;
    QGlyphRun run_;
    QList<quint32> indexes_;
    QList<QPointF> positions_;
};
