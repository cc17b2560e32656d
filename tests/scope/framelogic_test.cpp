// SPDX-License-Identifier: Apache-2.0
#include "scope/live/framelogic.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameLogic, measuredColourDividesBySixteen) {
    // Each channel is the word divided by 16 without remainder: 4095 gives 255 (FF) and 2048 gives
    // 128 (80).
    EXPECT_EQ(framelogic::MeasuredColour(4095, 2048, 0), 0xFF8000);
    EXPECT_EQ(framelogic::MeasuredColour(15, 16, 17), 0x000101);
    EXPECT_EQ(framelogic::MeasuredColour(65535, 0, 0), 0xFF0000); // out of range stays in its channel
}

TEST(FrameLogic, outputLightsShowTheColourNumber) {
    const struct {
        std::uint16_t col;
        // The mask is the number itself up to 31; above that all five lights are lit. 33 has only
        // bit 0 set among its low five bits, yet 0x1F is expected, so cutting off the high bits
        // would fail here.
        unsigned mask;
    } cases[] = {{0, 0x00}, {5, 0x05}, {31, 0x1F}, {16, 0x10}, {255, 0x1F}, {40, 0x1F}, {33, 0x1F}};
    for (const auto& c : cases)
        EXPECT_EQ(framelogic::OutputLightMask(c.col), c.mask) << "C-No " << c.col;
}

TEST(FrameLogic, intensityWindowIsCappedAndFloored) {
    const struct {
        std::uint16_t intensity, tolerance;
        double hi, lo;
    } cases[] = {{4000, 200, 4095, 3800},
                 {100, 200, 300, 0},
                 {2000, 100, 2100, 1900},
                 {65000, 1000, 4095, 64000},
                 {0, 0, 0, 0}};
    // Only the upper limit is capped at 4095 and only the lower one is floored at 0, so 65000 with
    // 1000 gives a lower limit of 64000 above the upper one.
    for (const auto& c : cases) {
        const auto w = framelogic::IntensityWindow(c.intensity, c.tolerance);
        EXPECT_EQ(w.hi, c.hi) << c.intensity << "+" << c.tolerance;
        EXPECT_EQ(w.lo, c.lo) << c.intensity << "-" << c.tolerance;
    }
}

TEST(FrameLogic, shiftInKeepsTheLatestHundredPointsOldestFirst) {
    double history[framelogic::kHistoryValues] = {};
    for (int p = 1; p <= 150; ++p)
        framelogic::ShiftIn(history, p, p + 0.1, p + 0.2);
    // Of points 1 to 150 the last hundred stay, so the oldest is 51, and its three values fill
    // indices 0 to 2.
    EXPECT_DOUBLE_EQ(history[0], 51);
    EXPECT_DOUBLE_EQ(history[2], 51.2);
    EXPECT_DOUBLE_EQ(history[framelogic::kHistoryValues - 3], 150);
    EXPECT_DOUBLE_EQ(history[framelogic::kHistoryValues - 1], 150.2);
}

TEST(FrameLogic, firstPointAfterStartLeavesZerosBefore) {
    double history[framelogic::kHistoryValues] = {};
    framelogic::ShiftIn(history, 1, 2, 3);
    EXPECT_DOUBLE_EQ(history[framelogic::kHistoryValues - 4], 0);
    EXPECT_DOUBLE_EQ(history[framelogic::kHistoryValues - 3], 1);
}

} // namespace
