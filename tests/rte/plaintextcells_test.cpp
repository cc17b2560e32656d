// SPDX-License-Identifier: Apache-2.0
// A table painted by PlainTextCells looks exactly as the style paints it: texts in every alignment,
// row colours, a selected row, the current cell with its focus frame, the panels' style sheet, a
// dimmed table and a text too wide for its cell (elided by the style).
#include "rte/controls/plaintextcells.h"
#include "tests/support/imagediff.h"
#include "tests/support/qtapp.h"

#include <QImage>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using hue3::test::DifferingPixels;

class PlainTextCellsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { hue3::test::EnsureQtApp(); }
};

const char* const kPanelSheet =
    "QTableWidget { background-color: #ffffff; border: 1px solid #c3cad2; gridline-color: #e3e6ea; "
    "color: #1f2933; selection-background-color: #cfe0f5; selection-color: #1f2933; }";

void Fill(QTableWidget& table) {
    table.setColumnCount(4);
    table.setRowCount(5);
    table.resize(320, 140);
    const char* texts[] = {"2978", "-12.5", "overlap", "AT RISK", "0-4", "", "1385.9", "65535"};
    const Qt::Alignment alignments[] = {Qt::AlignRight | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignVCenter,
                                        Qt::AlignCenter, Qt::AlignLeft | Qt::AlignTop};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(QString::fromLatin1(texts[(r * 4 + c) % 8]));
            item->setTextAlignment(alignments[c]);
            if (r == 2) item->setBackground(QColor(0xFF, 0xB4, 0xB4));
            if (r == 3 && c == 1) item->setForeground(QColor(Qt::darkGreen));
            table.setItem(r, c, item);
        }
    table.setItem(4, 3, new QTableWidgetItem(QStringLiteral("a text far too wide for its cell")));
    table.item(1, 1)->setData(Qt::DisplayRole, 1234); // a number, as the teach table holds them
}

QImage Picture(const std::function<void(QTableWidget&)>& dress, bool plain) {
    QTableWidget table;
    Fill(table);
    dress(table);
    if (plain) table.setItemDelegate(new PlainTextCells(&table));
    return table.grab().toImage();
}

TEST_F(PlainTextCellsTest, aTableLooksAsTheStylePaintsIt) {
    const struct {
        const char* name;
        std::function<void(QTableWidget&)> dress;
    } looks[] = {
        {"plain style", [](QTableWidget&) {}},
        {"panel style sheet", [](QTableWidget& t) { t.setStyleSheet(kPanelSheet); }},
        {"selected row, current cell",
         [](QTableWidget& t) {
             t.setStyleSheet(kPanelSheet);
             t.setSelectionBehavior(QAbstractItemView::SelectRows);
             t.setCurrentCell(2, 1);
             t.setFocus();
         }},
        {"selected cell in a coloured row",
         [](QTableWidget& t) {
             t.setCurrentCell(2, 3);
             t.item(2, 3)->setSelected(true);
         }},
        {"dimmed",
         [](QTableWidget& t) {
             t.setStyleSheet(kPanelSheet);
             t.setEnabled(false);
         }},
        {"bold, larger font",
         [](QTableWidget& t) {
             QFont font = t.font();
             font.setPointSize(12);
             font.setBold(true);
             t.setFont(font);
         }},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        EXPECT_EQ(DifferingPixels(Picture(look.dress, false), Picture(look.dress, true)), 0);
    }
}

// The laid-out texts are kept per font: a new font lays them out again rather than drawing the old.
TEST_F(PlainTextCellsTest, aNewFontIsPaintedInThatFont) {
    auto grow = [](QTableWidget& t) {
        QFont font = t.font();
        font.setPointSize(14);
        t.setFont(font);
    };
    QTableWidget table;
    Fill(table);
    table.setItemDelegate(new PlainTextCells(&table));
    table.grab();
    grow(table);
    const QImage after = table.grab().toImage();
    EXPECT_EQ(DifferingPixels(Picture(grow, false), after), 0);
}

} // namespace
