// SPDX-License-Identifier: Apache-2.0
// Shaping answers by the faults.
#include "sim/faults.h"
#include "simtestsupport.h"

#include <gtest/gtest.h>

namespace {

// Runs one answer of 32 bytes through ShapeAnswer under a table of fault plans and compares the
// size and delay of each piece that comes out.
TEST(FaultShapingTest, answersAreShapedAsThePlanSays) {
    const std::vector<uint8_t> answer(32, 0x11);
    struct Case {
        const char* name;
        FaultPlan plan;
        std::vector<std::size_t> pieceSizes;
        std::vector<double> delays;
    };
    FaultPlan shortBy, extra, split, delayed, unasked, none, otherOrder, lateTail;
    shortBy.shortBy = 5;
    extra.extraBytes = 3;
    // 32 bytes in three pieces come out as 10, 11 and 11, and the pause applies to the second and
    // third only.
    split.segments = 3;
    split.segmentPauseMs = 40;
    delayed.delayMs = 250;
    unasked.unaskedBytes = 7;
    none.noAnswer = true;
    otherOrder.noAnswer = true;
    // The answer is shaped for order 5, so a plan meant for order 3 leaves it whole.
    otherOrder.onlyOrder = 3;
    // Two bytes of junk in front make 34, of which the last two are held back: 32 at once, 2 after
    // 0.1 s.
    lateTail.junkBefore = 2;
    lateTail.lateTailBytes = 2;
    lateTail.lateTailMs = 100;
    for (const Case& c :
         {Case{"short", shortBy, {27}, {0}}, Case{"extra", extra, {35}, {0}},
          Case{"split", split, {10, 11, 11}, {0, 0.04, 0.04}}, Case{"delay", delayed, {32}, {0.25}},
          Case{"unasked", unasked, {32, 7}, {0, 0.01}}, Case{"none", none, {}, {}},
          Case{"other order", otherOrder, {32}, {0}}, Case{"junk, late tail", lateTail, {32, 2}, {0, 0.1}}}) {
        const auto pieces = ShapeAnswer(answer, 5, c.plan);
        ASSERT_EQ(pieces.size(), c.pieceSizes.size()) << c.name;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].bytes.size(), c.pieceSizes[i]) << c.name;
            EXPECT_DOUBLE_EQ(pieces[i].delaySeconds, c.delays[i]) << c.name;
        }
    }
    EXPECT_TRUE(ShapeAnswer({}, 1, unasked).empty()) << "stores answer nothing";
    EXPECT_EQ(ShapeAnswer(answer, 5, extra).front().bytes.back(), kExtraByte);
    EXPECT_EQ(ShapeAnswer(answer, 5, lateTail).front().bytes.front(), kJunkByte);
}

} // namespace
