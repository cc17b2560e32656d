// SPDX-License-Identifier: Apache-2.0
// A readout drawn from prepared glyphs looks exactly as the label draws the same number, in every
// alignment, with and without frame, margin and indent; a text that is not a short number is the
// label's own.
#include "rte/controls/readoutlabel.h"
#include "tests/support/imagediff.h"
#include "tests/support/qtapp.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

namespace {

class ReadoutLabelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { hue3::test::EnsureQtApp(); }
};

struct Look {
    const char* name;
    Qt::Alignment alignment;
    QFrame::Shape frame;
    int margin, indent, pointSize;
    bool bold;
    bool enabled = true;
};

void Dress(QLabel& label, const Look& look, const QString& text) {
    label.setAlignment(look.alignment);
    label.setFrameShape(look.frame);
    label.setMargin(look.margin);
    label.setIndent(look.indent);
    QFont font = label.font();
    font.setPointSize(look.pointSize);
    font.setBold(look.bold);
    label.setFont(font);
    label.setText(text);
    label.setEnabled(look.enabled);
    label.resize(162, 30);
}

int DifferingPixels(QLabel& a, QLabel& b) {
    return hue3::test::DifferingPixels(a.grab().toImage(), b.grab().toImage());
}

TEST_F(ReadoutLabelTest, aNumberLooksAsTheLabelDrawsIt) {
    const Look looks[] = {
        {"live readout", Qt::AlignRight | Qt::AlignVCenter, QFrame::StyledPanel, 1, 8, 15, true},
        {"plain right", Qt::AlignRight | Qt::AlignVCenter, QFrame::NoFrame, 0, -1, 9, false},
        {"framed, default indent", Qt::AlignRight | Qt::AlignVCenter, QFrame::Box, 2, -1, 10, false},
        {"left top", Qt::AlignLeft | Qt::AlignTop, QFrame::NoFrame, 0, 4, 11, false},
        {"centred", Qt::AlignCenter, QFrame::Panel, 1, -1, 12, true},
        {"bottom", Qt::AlignLeft | Qt::AlignBottom, QFrame::NoFrame, 3, 2, 10, false},
        {"dimmed", Qt::AlignRight | Qt::AlignVCenter, QFrame::StyledPanel, 1, 8, 15, true, false},
    };
    for (const Look& look : looks)
        for (const char* text : {"408", "-12.5", "0", "65535", " 7", "1,234", "4.2/13.1 (922 %)", "(7)"}) {
            SCOPED_TRACE(std::string(look.name) + " \"" + text + "\"");
            QLabel plain;
            ReadoutLabel readout;
            Dress(plain, look, text);
            Dress(readout, look, text);
            EXPECT_EQ(DifferingPixels(plain, readout), 0);
        }
}

TEST_F(ReadoutLabelTest, onlyAShortNumberIsDrawnFromGlyphs) {
    const struct {
        const char* text;
        bool number;
    } cases[] = {{"408", true},
                 {"-12.5", true},
                 {"", false},
                 {"-", false},
                 {"TIMEOUT", false},
                 {"12 s", false},
                 {"1e5", false},
                 {"<b>1</b>", false},
                 {"4.2/3.1 (85 %)", true},
                 {"7.1 (row 3)", false},
                 {"( %)", false},
                 {"123456789012345678901234", true},
                 {"1234567890123456789012345", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadoutLabel::IsShortNumber(c.text), c.number);
    }
}

// The rule the glyph run relies on, measured pair by pair: each pair of the characters as wide as
// its two characters.
bool EveryPairIsTwoAdvances(const QFont& font) {
    const QString characters = QStringLiteral("0123456789-+.,: /()%");
    const QFontMetricsF metrics(font);
    for (QChar a : characters)
        for (QChar b : characters) {
            const QChar pair[] = {a, b};
            if (std::abs(metrics.horizontalAdvance(QString(pair, 2)) - metrics.horizontalAdvance(a) -
                         metrics.horizontalAdvance(b)) >= 1e-6)
                return false;
        }
    return true;
}

// Every font of the machine, plain and bold, at the sizes of the panels: the one-line check finds
// kerning exactly where the pairs measured one by one do.
TEST_F(ReadoutLabelTest, kerningIsFoundAsInThePairsMeasuredOneByOne) {
    int kerning = 0, plain = 0;
    for (const QString& family : QFontDatabase::families())
        for (bool bold : {false, true})
            for (int pointSize : {9, 13, 15}) {
                QFont font(family, pointSize);
                font.setBold(bold);
                SCOPED_TRACE(font.key().toStdString());
                const bool expected = EveryPairIsTwoAdvances(font);
                EXPECT_EQ(ReadoutLabel::LaysOutWithoutKerning(font), expected);
                ++(expected ? plain : kerning);
            }
    // Spacing that the label's layout adds between characters: a run of plain advances would be
    // drawn narrower than the label draws it.
    for (const QString& family : QFontDatabase::families()) {
        QFont words(family, 13);
        words.setWordSpacing(3);
        QFont letters(family, 13);
        letters.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
        for (const QFont& font : {words, letters}) {
            SCOPED_TRACE(font.key().toStdString());
            const bool expected = EveryPairIsTwoAdvances(font);
            EXPECT_EQ(ReadoutLabel::LaysOutWithoutKerning(font), expected);
            ++(expected ? plain : kerning);
        }
    }
    std::printf("fonts without kerning %d, with %d\n", plain, kerning);
}

// The look of the panels: a framed group on the panel's colour, and readouts that the style sheet
// dresses (a display) or that the program colours through their palette (a live readout).
const char* const kPanelSheet =
    "QWidget[role=\"panel\"] { background-color: #eef1f4; }"
    "QGroupBox { background-color: #ffffff; border: 1px solid #d3d9df; border-radius: 6px; "
    "padding: 30px 10px 10px 10px; }"
    "QLabel[role=\"display\"] { background-color: #f7f9fa; border: 1px solid #c3cad2; padding: 2px 6px; "
    "color: #1f2933; }"
    "QLabel[role=\"display\"]:disabled { color: #9aa5b1; }";

// A panel with one label in a group, the label dressed as a look says.
struct Panel {
    QWidget panel;
    QGroupBox group{&panel};
    QLabel* label;
    int groupPaints = 0;

    Panel(QLabel* l, const std::function<void(QLabel&)>& dress) : label(l) {
        panel.setProperty("role", "panel");
        panel.setStyleSheet(kPanelSheet);
        panel.resize(220, 120);
        group.setGeometry(10, 10, 200, 100);
        label->setParent(&group);
        label->setGeometry(30, 40, 119, 30);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont font = label->font();
        font.setPointSize(13);
        font.setBold(true);
        label->setFont(font);
        dress(*label);
    }
};

class CountPaints : public QObject {
public:
    explicit CountPaints(int& count) : count_(count) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count_;
        return false;
    }

private:
    int& count_;
};

// The face (background and frame) is drawn once and copied: the panel looks as with a plain label
// after each new number and after every change of the face; an opaque face keeps the group behind
// it from being painted again for a new number.
TEST_F(ReadoutLabelTest, aCopiedFaceLooksAsTheLabelAndSparesWhatIsBehind) {
    const struct {
        const char* name;
        std::function<void(QLabel&)> dress;
        bool opaque;
    } looks[] = {
        {"display", [](QLabel& l) { l.setProperty("role", "display"); }, true},
        {"live readout",
         [](QLabel& l) {
             l.setFrameShape(QFrame::StyledPanel);
             QPalette p = l.palette();
             p.setColor(QPalette::Window, QColor(0xff, 0xf0, 0x80));
             l.setPalette(p);
             l.setAutoFillBackground(true);
         },
         true},
        {"on the group", [](QLabel&) {}, false},
    };
    const struct {
        const char* name;
        std::function<void(QLabel&)> change;
    } changes[] = {
        {"new number", [](QLabel& l) { l.setText("-12.5"); }},
        {"dimmed", [](QLabel& l) { l.setEnabled(false); }},
        {"new background",
         [](QLabel& l) {
             QPalette p = l.palette();
             p.setColor(QPalette::Window, QColor(0x80, 0xc0, 0xff));
             l.setPalette(p);
             l.setAutoFillBackground(true);
         }},
        {"background off", [](QLabel& l) { l.setAutoFillBackground(false); }},
        {"resized", [](QLabel& l) { l.resize(100, 34); }},
        {"a word", [](QLabel& l) { l.setText("TIMEOUT"); }},
        {"a number again", [](QLabel& l) { l.setText("65535"); }},
        {"another", [](QLabel& l) { l.setText("17"); }},
        {"the one before", [](QLabel& l) { l.setText("65535"); }},
        {"left aligned", [](QLabel& l) { l.setAlignment(Qt::AlignLeft | Qt::AlignVCenter); }},
        {"indented", [](QLabel& l) { l.setIndent(12); }},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        Panel plain(new QLabel, look.dress);
        Panel readout(new ReadoutLabel, look.dress);
        for (Panel* p : {&plain, &readout}) {
            p->label->setText("408");
            p->panel.show();
        }
        const auto same = [&] {
            QApplication::processEvents();
            QApplication::processEvents(); // a face found in one paint is used from the next
            EXPECT_EQ(
                hue3::test::DifferingPixels(plain.panel.grab().toImage(), readout.panel.grab().toImage()), 0);
        };
        same();

        CountPaints counter(readout.groupPaints);
        readout.group.installEventFilter(&counter);
        readout.label->setText("4095");
        QApplication::processEvents();
        readout.group.removeEventFilter(&counter);
        EXPECT_EQ(readout.groupPaints == 0, look.opaque)
            << "the group behind painted again: " << readout.groupPaints;
        plain.label->setText("4095");
        same();
        for (QLabel* l : {plain.label, readout.label})
            l->setText("408");
        same();

        for (const auto& change : changes) {
            SCOPED_TRACE(change.name);
            change.change(*plain.label);
            change.change(*readout.label);
            same();
        }
    }
}

} // namespace
