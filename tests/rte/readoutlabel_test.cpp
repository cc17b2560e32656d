// A readout drawn from prepared glyphs looks exactly as the label draws the same number, in every
// alignment, with and without frame, margin and indent; a text that is not a short number is the
// label's own.
#include "rte/controls/readoutlabel.h"
#include "tests/support/imagediff.h"
#include "tests/support/qtapp.h"

#include <QImage>
#include <QLabel>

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
        for (const char* text : {"408", "-12.5", "0", "65535", " 7", "1,234"}) {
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
    } cases[] = {{"408", true},          {"-12.5", true},  {"", false},     {"-", false},
                 {"TIMEOUT", false},     {"12 s", false},  {"1e5", false},  {"<b>1</b>", false},
                 {"123456789012345678901234", true}, {"1234567890123456789012345", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadoutLabel::IsShortNumber(c.text), c.number);
    }
}

} // namespace
