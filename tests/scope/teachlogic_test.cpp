// SPDX-License-Identifier: Apache-2.0
#include "scope/teach/teachlogic.h"
#include "tests/support/teachrowsfill.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using teachlogic::TeachRows;

using hue3::test::Fill;
using hue3::test::Row;

TEST(TeachLogic, defaultColoursCycleFifteenOverTheWholeArray) {
    EXPECT_EQ(teachlogic::DefaultRowColour(0), 0xFF0000);
    EXPECT_EQ(teachlogic::DefaultRowColour(3), 0x000000);
    EXPECT_EQ(teachlogic::DefaultRowColour(14), 0x800000);
    // Comparing each entry with the one 15 before it carries the cycle from the first fifteen to
    // the end of the array, whatever its length.
    for (int k = 15; k < teachlogic::kColorArraySize; ++k)
        EXPECT_EQ(teachlogic::DefaultRowColour(k), teachlogic::DefaultRowColour(k - 15)) << "entry " << k;
}

// Only EVALMODE 2 narrows CTO to 40 and only PMODE 1 narrows ITO to 20; EVALMODE 3 checks that the
// wide CTO also holds for a further mode.
TEST(TeachLogic, taughtRowTolerancesFollowEvalmodeAndPmode) {
    const struct {
        int evalmode, pmode;
        uint16_t cto, ito;
    } cases[] = {{2, 0, 40, 100}, {2, 1, 40, 20}, {0, 0, 100, 100}, {1, 1, 100, 20}, {3, 0, 100, 100}};
    for (const auto& c : cases) {
        const auto row = teachlogic::TaughtRow(812, 903, 2500, c.evalmode, c.pmode);
        EXPECT_EQ(row, (teachlogic::RowWords{812, 903, c.cto, 2500, c.ito}))
            << "EVALMODE " << c.evalmode << " PMODE " << c.pmode;
    }
}

TEST(TeachLogic, autoIncrementStopsAtTheLastRow) {
    EXPECT_EQ(teachlogic::NextRowNumber(0, true), 1);
    EXPECT_EQ(teachlogic::NextRowNumber(29, true), 30);
    EXPECT_EQ(teachlogic::NextRowNumber(30, true), 30);
    EXPECT_EQ(teachlogic::NextRowNumber(7, false), 7);
}

TEST(TeachLogic, autoAdjustGrowsTolerancesUntilCirclesWithMeetingBandsTouch) {
    // Two active rows block each other when their bands INT - ITO to INT + ITO meet and their CTOs
    // add up to the truncated distance. At 7.07 that is 4 + 3 = 7. Bands 1900 to 2100 and 2200 to
    // 2400 do not meet, so both rows grow to the limit of 200; with 2100 to 2300 the shared end
    // 2100 is enough to block. The lower end may be negative, as in 50 - 100 = -50, and must not
    // wrap around.
    const struct {
        const char* name;
        std::initializer_list<Row> rows;
        int maxcolno;
        std::initializer_list<uint16_t> cto; // expected CTO of rows 0..
    } cases[] = {
        {"10 apart", {{1000, 1000, 1, 2000, 100}, {1010, 1000, 1, 2000, 100}}, 2, {5, 5}},
        {"11 apart: the lower row grows first",
         {{1000, 1000, 1, 2000, 100}, {1011, 1000, 1, 2000, 100}},
         2,
         {6, 5}},
        {"distance truncated (7.07 counts as 7)",
         {{1000, 1000, 1, 2000, 100}, {1005, 1005, 1, 2000, 100}},
         2,
         {4, 3}},
        {"same point, bands overlap", {{1000, 1000, 1, 2000, 100}, {1000, 1000, 1, 2100, 100}}, 2, {1, 1}},
        {"same point, bands apart", {{1000, 1000, 1, 2000, 100}, {1000, 1000, 1, 2300, 100}}, 2, {200, 200}},
        {"bands that only touch overlap",
         {{1000, 1000, 1, 2000, 100}, {1000, 1000, 1, 2200, 100}},
         2,
         {1, 1}},
        {"a band below zero still meets", {{1000, 1000, 1, 50, 100}, {1000, 1000, 1, 0, 40}}, 2, {1, 1}},
        {"single active row", {{1000, 1000, 1, 2000, 100}, {1010, 1000, 1, 2000, 100}}, 1, {200, 1}},
        {"inactive row is no neighbour and keeps its CTO",
         {{1000, 1000, 1, 2000, 100}, {1010, 1000, 33, 2000, 100}},
         1,
         {200, 33}},
        {"nothing active", {{1000, 1000, 7, 2000, 100}, {1010, 1000, 9, 2000, 100}}, 0, {7, 9}},
    };
    for (const auto& c : cases) {
        TeachRows ctt;
        Fill(ctt, c.rows);
        // What the table holds when the adjustment starts: the active rows' CTO at 1.
        for (int r = 0; r < c.maxcolno; ++r)
            ctt[r][2] = 1;
        // Rows beyond the listed ones are reset rows at (1, 1): make them inactive by the count.
        teachlogic::AutoAdjustTolerances(ctt, c.maxcolno);
        int r = 0;
        // The assertion itself steps r, so the message subtracts 1 to name the row that was
        // compared.
        for (uint16_t expected : c.cto)
            EXPECT_EQ(ctt[r++][2], expected) << c.name << ", row " << r - 1;
        // The adjustment may change CTO alone; position, intensity and ITO must come out as they
        // went in.
        for (int i = 0; i < static_cast<int>(c.rows.size()); ++i) {
            const Row& in = c.rows.begin()[i];
            EXPECT_EQ(ctt[i][0], in.x) << c.name;
            EXPECT_EQ(ctt[i][3], in.intensity) << c.name;
            EXPECT_EQ(ctt[i][4], in.ito) << c.name;
        }
    }
}

TEST(TeachLogic, autoAdjustOnAllRowsTreatsThemInAscendingOrder) {
    // 31 active rows on a line 20 apart, all bands meeting: each ends where it touches a neighbour.
    TeachRows ctt;
    // X runs from 100 to 700, and each row's nearest neighbours are 20 away, so two equal circles
    // touch at 10 + 10 = 20.
    for (int r = 0; r < teachlogic::kRows; ++r) {
        const uint16_t row[] = {static_cast<uint16_t>(100 + 20 * r), 500, 1, 2000, 100};
        std::copy(std::begin(row), std::end(row), ctt[r]);
    }
    teachlogic::AutoAdjustTolerances(ctt, 31);
    for (int r = 0; r + 1 < teachlogic::kRows; ++r)
        EXPECT_LE(ctt[r][2] + ctt[r + 1][2], 21) << "rows " << r << " and " << r + 1;
    EXPECT_EQ(ctt[0][2], 10);
    EXPECT_EQ(ctt[1][2], 10);
}

TEST(TeachLogic, zoomAxesHoldTheCirclesAndTheLivePointSquare) {
    TeachRows ctt;
    Fill(ctt, {{1000, 1000, 100, 2000, 100}});
    const auto box = teachlogic::TaughtCirclesBox(ctt);
    // The box is 900 to 1100 on both axes. With X at 1500 the X span becomes 900 to 1500, with
    // margins 875 to 1525, a side of 650; Y takes the same side around its centre 1000, giving 675
    // to 1325. With X at 100 the side is 1050, so Y runs from 475 to 1525.
    const struct {
        int x, y;
        teachlogic::Axes axes;
    } cases[] = {
        {1050, 1020, {875, 1125, 875, 1125}}, // point inside the box
        {1500, 1000, {875, 1525, 675, 1325}}, // point right of it: the box stretches, stays square
        {100, 1000, {75, 1125, 475, 1525}},   // left of it
    };
    for (const auto& c : cases) {
        const auto a = teachlogic::ZoomAxes(box, c.x, c.y);
        EXPECT_EQ(a.xLow, c.axes.xLow) << c.x << "," << c.y;
        EXPECT_EQ(a.xHigh, c.axes.xHigh) << c.x << "," << c.y;
        EXPECT_EQ(a.yLow, c.axes.yLow) << c.x << "," << c.y;
        EXPECT_EQ(a.yHigh, c.axes.yHigh) << c.x << "," << c.y;
    }
}

TEST(TeachLogic, zoomBoxCountsRowsAboveTenActiveOrNot) {
    TeachRows ctt;
    // With no rows listed, none lies above 10, so the box falls back to 0 to 10000 and the margin
    // of 25 gives the limits below. The live point at 500, 600 is inside and changes nothing.
    Fill(ctt, {});
    auto a = teachlogic::ZoomAxes(teachlogic::TaughtCirclesBox(ctt), 500, 600);
    EXPECT_EQ(a.xLow, -25);
    EXPECT_EQ(a.xHigh, 10025);
    EXPECT_EQ(a.yLow, -25);
    EXPECT_EQ(a.yHigh, 10025);

    // Rows at or below 10 on both axes do not count; X or Y above 10 does (here Y alone).
    Fill(ctt, {{10, 10, 50, 0, 0}, {5, 400, 20, 0, 0}});
    // Row 1 counts because of its Y of 400, and then its X is used too: 5 - 20 = -15, so the box
    // may go below zero. Had row 0 counted, its CTO of 50 would have stretched X to -40 and 60.
    const auto box = teachlogic::TaughtCirclesBox(ctt);
    EXPECT_EQ(box.xmin, -15);
    EXPECT_EQ(box.xmax, 25);
    EXPECT_EQ(box.ymin, 380);
    EXPECT_EQ(box.ymax, 420);
}

} // namespace
