// SPDX-License-Identifier: Apache-2.0
#include "link/separation.h"
#include "link/signalquality.h"
#include "tests/support/teachrowsfill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

namespace {

using separation::Pair;
using separation::TeachRows;
using separation::Verdict;

using hue3::test::Fill;
using hue3::test::Row;

// The margin is the distance between the centres less both radii, the third value of each row.
// Below 0 the pair is at risk, from 0 to under 10 it is close, but only while the intensity bands
// overlap; bands apart make it ok whatever the margin. A band is the fourth value plus and minus
// the fifth, ends included: 500 + 100 and 700 - 100 meet at 600 and overlap, while 701 - 100 = 601
// does not. In the case below zero, 10 - 100 must come out as -90; wrapped to an unsigned word it
// would lie above the other band.
TEST(Separation, twoRowsGetTheirDistanceMarginBandsAndVerdict) {
    const struct {
        const char* name;
        Row a, b;
        double distance, margin;
        bool bands;
        Verdict verdict;
    } cases[] = {
        // 30-40-50 apart: 50 - 20 - 25 leaves 5, under the 10 of the default margin.
        {"3-4-5, close", {100, 100, 20, 500, 100}, {130, 140, 25, 500, 100}, 50.0, 5.0, true, Verdict::Close},
        {"3-4-5, a margin of exactly 10 is ok",
         {100, 100, 20, 500, 100},
         {130, 140, 20, 500, 100},
         50.0,
         10.0,
         true,
         Verdict::Ok},
        {"touching circles",
         {100, 100, 25, 500, 100},
         {130, 140, 25, 500, 100},
         50.0,
         0.0,
         true,
         Verdict::Close},
        {"overlapping circles",
         {100, 100, 40, 500, 100},
         {130, 140, 40, 500, 100},
         50.0,
         -30.0,
         true,
         Verdict::AtRisk},
        {"overlapping circles, bands apart",
         {100, 100, 40, 500, 50},
         {130, 140, 40, 700, 50},
         50.0,
         -30.0,
         false,
         Verdict::Ok},
        {"bands that touch overlap",
         {100, 100, 40, 500, 100},
         {130, 140, 40, 700, 100},
         50.0,
         -30.0,
         true,
         Verdict::AtRisk},
        {"bands one apart",
         {100, 100, 40, 500, 100},
         {130, 140, 40, 701, 100},
         50.0,
         -30.0,
         false,
         Verdict::Ok},
        {"a band below zero",
         {100, 100, 40, 10, 100},
         {130, 140, 40, 0, 0},
         50.0,
         -30.0,
         true,
         Verdict::AtRisk},
        {"identical rows",
         {2000, 1000, 60, 800, 20},
         {2000, 1000, 60, 800, 20},
         0.0,
         -120.0,
         true,
         Verdict::AtRisk},
        {"far apart",
         {100, 100, 100, 500, 100},
         {3000, 100, 100, 500, 100},
         2900.0,
         2700.0,
         true,
         Verdict::Ok},
    };
    for (const auto& c : cases) {
        TeachRows ctt;
        Fill(ctt, {c.a, c.b});
        const auto pairs = separation::Pairs(ctt, 2);
        // This has to be an ASSERT: the checks after it index the first pair, which an empty list
        // would not have.
        ASSERT_EQ(pairs.size(), 1u) << c.name;
        EXPECT_EQ(pairs[0].a, 0) << c.name;
        EXPECT_EQ(pairs[0].b, 1) << c.name;
        EXPECT_DOUBLE_EQ(pairs[0].distance, c.distance) << c.name;
        EXPECT_DOUBLE_EQ(pairs[0].margin, c.margin) << c.name;
        EXPECT_EQ(pairs[0].bandsOverlap, c.bands) << c.name;
        EXPECT_EQ(pairs[0].verdict, c.verdict) << c.name;
    }
}

// Close means strictly under the set margin: the pair's 5 is ok against 5 and close against 6.
// With a margin of 0 no pair can be close, as anything below 0 with overlapping bands is already
// at risk.
TEST(Separation, theSetMarginDecidesWhatIsClose) {
    TeachRows ctt;
    Fill(ctt, {{100, 100, 20, 500, 100}, {130, 140, 25, 500, 100}}); // margin 5
    EXPECT_EQ(separation::Pairs(ctt, 2, 5)[0].verdict, Verdict::Ok);
    EXPECT_EQ(separation::Pairs(ctt, 2, 6)[0].verdict, Verdict::Close);
    EXPECT_EQ(separation::Pairs(ctt, 2, 0)[0].verdict, Verdict::Ok);
}

TEST(Separation, onlyTheActiveRowsArePaired) {
    TeachRows ctt;
    // Row 2 sits on row 0, but MAXCOL-No. 2 leaves it out; the reset rows beyond are never paired.
    Fill(ctt, {{100, 100, 20, 500, 100}, {1000, 100, 20, 500, 100}, {100, 100, 20, 500, 100}});
    // Rows 0 and 1 are 900 apart, which leaves a margin of 860.
    const auto two = separation::Pairs(ctt, 2);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].verdict, Verdict::Ok);
    const auto three = separation::Pairs(ctt, 3);
    ASSERT_EQ(three.size(), 3u);
    // Pair 0-2 has distance 0 and margin -40, so it moves to the front of the list, ahead of 0-1.
    EXPECT_EQ(three[0].a, 0);
    EXPECT_EQ(three[0].b, 2);
    EXPECT_EQ(three[0].verdict, Verdict::AtRisk);

    // For n active rows there are n(n-1)/2 pairs: 4 give 6 and 31 give 465. A negative count is
    // taken as none, and 200 is held to the 31 rows of the table.
    const struct {
        int maxcolno;
        std::size_t pairs;
    } counts[] = {{-1, 0}, {0, 0}, {1, 0}, {4, 6}, {31, 465}, {200, 465}};
    for (const auto& c : counts)
        EXPECT_EQ(separation::Pairs(ctt, c.maxcolno).size(), c.pairs) << "MAXCOL-No. " << c.maxcolno;
}

// The ten pairs hold three at risk (2-4 at -130, 3-4 at 100 - 60 - 80 = -40, 2-3 at -10) and one
// close (0-1 at 5). The other six are hundreds of counts apart and ok.
TEST(Separation, listRunsAtRiskThenCloseThenOkEachBySmallestMargin) {
    TeachRows ctt;
    Fill(ctt, {
                  {100, 100, 20, 500, 100},  // 0
                  {130, 140, 25, 500, 100},  // 1: 0-1 margin 5, close
                  {1000, 100, 50, 500, 100}, // 2
                  {1060, 180, 60, 500, 100}, // 3: 2-3 distance 100, margin -10, at risk
                  {1000, 100, 80, 500, 100}, // 4: on row 2, margin -130, at risk
              });
    const auto pairs = separation::Pairs(ctt, 5);
    ASSERT_EQ(pairs.size(), 10u);
    EXPECT_EQ(std::make_pair(pairs[0].a, pairs[0].b), std::make_pair(2, 4));
    EXPECT_EQ(std::make_pair(pairs[1].a, pairs[1].b), std::make_pair(3, 4));
    EXPECT_EQ(std::make_pair(pairs[2].a, pairs[2].b), std::make_pair(2, 3));
    EXPECT_EQ(std::make_pair(pairs[3].a, pairs[3].b), std::make_pair(0, 1));
    // Comparing neighbours is enough to prove the whole order. The test leans on the order of the
    // Verdict enumerators, AtRisk before Close before Ok, so reordering the enum changes the list.
    for (std::size_t k = 1; k < pairs.size(); ++k) {
        const Pair &p = pairs[k - 1], &q = pairs[k];
        EXPECT_TRUE(p.verdict < q.verdict || (p.verdict == q.verdict && p.margin <= q.margin))
            << "entry " << k;
    }
}

// Word 6 of the image is the active row count and word 10 the calculation mode. Every row word is
// filled with row * 10 + column, so a value tells where it was read from: 73 is row 7, column 3,
// and 304 is row 30, column 4. A wrong stride or first word would therefore show.
TEST(Separation, rowsAndActiveCountComeFromTheImageInBothModes) {
    uint16_t image[kImageWords] = {};
    image[6] = 3;
    for (std::size_t r = 0; r < kTeachRows; ++r)
        for (std::size_t c = 0; c < kImageRowWords; ++c)
            image[kFirstRowWord + r * kImageRowWords + c] = static_cast<uint16_t>(r * 10 + c);
    for (uint16_t calcmode : {0, 1}) {
        image[10] = calcmode;
        TeachRows ctt;
        separation::RowsFromImage(image, ctt);
        EXPECT_EQ(ctt[0][0], 0);
        EXPECT_EQ(ctt[7][separation::kInt], 73); // the group word (c = 5) is left out
        EXPECT_EQ(ctt[30][separation::kIto], 304);
        EXPECT_EQ(separation::ActiveRowsOfImage(image), 3);
    }
    // A count beyond the table is held to its 31 rows, so that a bad image cannot lead a caller
    // past the end.
    image[6] = 99;
    EXPECT_EQ(separation::ActiveRowsOfImage(image), 31);
}

// Rounding -0.04 gives -0.0, which would be displayed with a minus sign. It compares equal to 0.0,
// hence the check of the sign bit.
TEST(Separation, valuesAreShownWithOneDecimalAndNoNegativeZero) {
    EXPECT_DOUBLE_EQ(separation::OneDecimal(4.4721), 4.5);
    EXPECT_DOUBLE_EQ(separation::OneDecimal(-3.04), -3.0);
    EXPECT_FALSE(std::signbit(separation::OneDecimal(-0.04)));
}

// The deviation divides by the number of frames, not by one less. X alternates 100 and 102 round a
// mean of 101, which gives 1. The intensities 10 to 40 have mean 25 and squared deviations 225 +
// 25 + 25 + 225 = 500, and 500 / 4 = 125.
TEST(SignalQuality, noiseIsTheDeviationOverTheLastHundredFrames) {
    separation::NoiseWindow w;
    EXPECT_EQ(w.noise().x, 0.0);
    w.add(0, 100, 700, 10);
    EXPECT_EQ(w.noise().x, 0.0) << "one frame has no spread";
    w.add(0, 102, 700, 20);
    w.add(0, 100, 700, 30);
    w.add(0, 102, 700, 40);
    EXPECT_DOUBLE_EQ(w.noise().x, 1.0);
    EXPECT_DOUBLE_EQ(w.noise().y, 0.0);
    EXPECT_DOUBLE_EQ(w.noise().intensity, std::sqrt(125.0));

    // 50 wild frames, then 100 steady ones: the wild ones have left the window.
    w.clear();
    // The colour number stays 0 throughout, so the window does not start again by itself; only the
    // steady frames pushing out the wild ones can bring the noise to 0.
    for (int k = 0; k < 50; ++k)
        w.add(0, static_cast<uint16_t>(k * 80), 0, 4000);
    for (int k = 0; k < separation::NoiseWindow::kFrames; ++k)
        w.add(0, 1000, 1000, 500);
    EXPECT_EQ(w.frames(), separation::NoiseWindow::kFrames);
    EXPECT_EQ(w.noise().x, 0.0);
    EXPECT_EQ(w.noise().intensity, 0.0);
    // One frame at 1010 among 99 at 1000 gives a deviation of about 0.995, so a full window still
    // takes in new frames.
    w.add(0, 1010, 1000, 500);
    EXPECT_GT(w.noise().x, 0.0);
}

// The noise is that of the one target in front of the sensor: a change of C-No is another target,
// and the window starts again with it; under ten frames of a target its noise is not yet known.
TEST(SignalQuality, noiseStartsAgainWhenTheColourNumberChangesAndIsKnownFromTenFrames) {
    separation::NoiseWindow w;
    // Twenty frames at 1000 and twenty at 1001 lie half a count either side of their mean, hence
    // the 0.5 below.
    for (int k = 0; k < 40; ++k) // target 1 at X 1000, wandering by one count
        w.add(1, static_cast<uint16_t>(1000 + k % 2), 2000, 500);
    ASSERT_TRUE(w.known());
    EXPECT_NEAR(w.noise().x, 0.5, 1e-9);

    // Target 2, far away: none of target 1's frames count.
    for (int k = 1; k < separation::NoiseWindow::kFramesKnown; ++k) {
        // The first frame with the new number empties the window and is itself counted, so
        // frames() equals k from the first turn on.
        w.add(2, 3000, 500, 1500);
        EXPECT_EQ(w.frames(), k);
        EXPECT_FALSE(w.known()) << k << " frames";
    }
    // Nine frames at 3000 and one at 3002 have a variance of 0.36, a deviation of 0.6.
    w.add(2, 3002, 500, 1500);
    EXPECT_TRUE(w.known());
    EXPECT_LT(w.noise().x, 1.0) << "not the 2000 counts between the targets";
    EXPECT_EQ(w.noise().y, 0.0);

    // Back to target 1: a run of its own again.
    w.add(1, 1000, 2000, 500);
    // The count is 1 and not 41: the earlier run of target 1 is gone, not set aside.
    EXPECT_EQ(w.frames(), 1);
    EXPECT_FALSE(w.known());
}

// Edge is the row's radius less the distance to its centre, band the intensity tolerance less the
// deviation, and nearest the distance to another active circle's rim. At X 1030 that is 50 - 30 =
// 20, and 1200 - 1030 - 50 = 120 to row 1. Without a recognised active row, edge and band are 0
// but must not warn, and every active row is a candidate for nearest; at X 1100 rows 0 and 1 are
// both 50 away and the lower one is taken.
TEST(SignalQuality, liveMarginsInsideOnTheEdgeAndOutsideTheCircle) {
    TeachRows ctt;
    Fill(ctt, {{1000, 1000, 50, 500, 100}, {1200, 1000, 50, 900, 100}, {3000, 3000, 10, 500, 100}});
    const struct {
        const char* name;
        uint16_t x, y, intensity;
        int recognised;
        int row;
        double edge, band;
        int nearestRow;
        double nearest;
        bool warnEdge, warnBand, warnNearest;
    } cases[] = {
        {"inside", 1030, 1000, 450, 0, 0, 20.0, 50.0, 1, 120.0, false, false, false},
        {"3-4-5 on the edge", 1030, 1040, 595, 0, 0, 0.0, 5.0, 1, 124.6, true, true, false},
        {"on the edge", 1050, 1000, 600, 0, 0, 0.0, 0.0, 1, 100.0, true, true, false},
        {"outside", 1080, 1000, 650, 0, 0, -30.0, -50.0, 1, 70.0, true, true, false},
        {"near the next circle", 1145, 1000, 500, 0, 0, -95.0, 100.0, 1, 5.0, true, false, true},
        {"no row recognised", 1100, 1000, 500, 255, -1, 0.0, 0.0, 0, 50.0, false, false, false},
        {"a row beyond MAXCOL-No.", 3000, 3000, 500, 5, -1, 0.0, 0.0, 2, -10.0, false, false, true},
    };
    for (const auto& c : cases) {
        const auto m = separation::MarginsOf(ctt, 3, c.recognised, c.x, c.y, c.intensity);
        EXPECT_EQ(m.row, c.row) << c.name;
        EXPECT_NEAR(m.edge, c.edge, 0.05) << c.name;
        EXPECT_NEAR(m.band, c.band, 0.05) << c.name;
        EXPECT_EQ(m.nearestRow, c.nearestRow) << c.name;
        EXPECT_NEAR(m.nearest, c.nearest, 0.05) << c.name;
        // No noise ratios are passed here, so the flags checked come from the margins alone.
        const auto w = separation::WarningsOf(m, nullptr, separation::kDefaultMargin);
        EXPECT_EQ(w.edge, c.warnEdge) << c.name;
        EXPECT_EQ(w.band, c.warnBand) << c.name;
        EXPECT_EQ(w.nearest, c.warnNearest) << c.name;
    }
    // One active row: nothing else is near.
    const auto alone = separation::MarginsOf(ctt, 1, 0, 1000, 1000, 500);
    // Rows 1 and 2 are still filled in but not active, so neither may be named; -1 stands for no
    // neighbour and must not raise the warning.
    EXPECT_EQ(alone.nearestRow, -1);
    EXPECT_FALSE(separation::WarningsOf(alone, nullptr, 10).nearest);
}

// The row allows 40 in X and Y and 20 in intensity, so the limits are 10 and 5. Exactly a quarter
// does not warn; 10.1 and 5.1 do.
TEST(SignalQuality, noiseAboveAQuarterOfTheToleranceWarns) {
    const uint16_t row[kRowWords] = {1000, 1000, 40, 500, 20};
    const struct {
        double x, y, intensity;
        bool wx, wy, wi;
    } cases[] = {{10.0, 10.0, 5.0, false, false, false},
                 {10.1, 2.0, 5.1, true, false, true},
                 {0.0, 12.0, 0.0, false, true, false}};
    for (const auto& c : cases) {
        const auto r = separation::RatiosOf({c.x, c.y, c.intensity}, row);
        EXPECT_DOUBLE_EQ(r.x, c.x / 40);
        const auto w = separation::WarningsOf({}, &r, 10);
        EXPECT_EQ(w.x, c.wx);
        EXPECT_EQ(w.y, c.wy);
        EXPECT_EQ(w.intensity, c.wi);
    }
    // With a tolerance of 0 there is no room for noise, and the ratio has 0 as its divisor. Half a
    // count in X must still come out as a warning.
    const uint16_t noRoom[kRowWords] = {1000, 1000, 0, 500, 0};
    const auto ratios = separation::RatiosOf({0.5, 0.0, 0.0}, noRoom);
    EXPECT_TRUE(separation::WarningsOf({}, &ratios, 10).x);
}

} // namespace
