// SPDX-License-Identifier: Apache-2.0
#include "scope/teach/meanvalue.h"

#include <gtest/gtest.h>

namespace {

using meanvalue::kColumns;

// Feeds small fixed frame tables to Compute and checks its integer column means and two largest
// deviations, then checks how NewTolerance selects or adds its inputs.
TEST(MeanValue, meansAreTruncatedAndDeviationsTakeTheIntegerPartOfTheDistance) {
    const uint16_t rows[][kColumns] = {
        {10, 20, 30, 1000, 2000, 1},
        {11, 21, 31, 1003, 2004, 2},
        {12, 22, 32, 1000, 2000, 2},
    };
    const auto s = meanvalue::Compute(rows, 3);
    const uint16_t mean[] = {11, 21, 31, 1001, 2001, 1}; // 3003/3, 6004/3 truncated, 5/3 -> 1
    for (int c = 0; c < kColumns; ++c)
        EXPECT_EQ(s.mean[c], mean[c]) << "column " << c;
    EXPECT_EQ(s.maxDeltaXY, 3); // (2, 3) from the mean: 3.6
    EXPECT_EQ(s.maxDeltaInt, 1);

    const auto two = meanvalue::Compute(rows, 2); // only the rows counted
    EXPECT_EQ(two.mean[meanvalue::kInt], 1);      // INT 1 and 2 give 1
    EXPECT_EQ(two.mean[meanvalue::kY], 2002);
}

TEST(MeanValue, noRowsGiveZeros) {
    // The row holds nines, so a mean or deviation that took it in despite the count of 0 would not
    // be zero.
    const uint16_t rows[1][kColumns] = {{9, 9, 9, 9, 9, 9}};
    const auto s = meanvalue::Compute(rows, 0);
    for (int c = 0; c < kColumns; ++c)
        EXPECT_EQ(s.mean[c], 0);
    EXPECT_EQ(s.maxDeltaXY, 0);
    EXPECT_EQ(s.maxDeltaInt, 0);
}

TEST(MeanValue, hundredFullScaleRowsDoNotOverflow) {
    uint16_t rows[meanvalue::kCaptureRows][kColumns];
    for (auto& row : rows)
        for (auto& v : row)
            v = 65535;
    // A column sum reaches 100 * 65535 = 6553500, far beyond 16 bits. With one X at 0, that row
    // lies 64879 from the mean and the others only 656, while Y adds nothing to the distance.
    rows[0][meanvalue::kX] = 0;
    const auto s = meanvalue::Compute(rows, meanvalue::kCaptureRows);
    EXPECT_EQ(s.mean[meanvalue::kR], 65535);
    EXPECT_EQ(s.mean[meanvalue::kX], 64879); // 99 * 65535 / 100
    EXPECT_EQ(s.maxDeltaXY, 64879);
}

TEST(MeanValue, toleranceByChoice) {
    const struct {
        int choice, expected;
    } cases[] = {{meanvalue::kValue, 100},
                 {meanvalue::kMaxDelta, 7},
                 {meanvalue::kMaxDeltaPlusValue, 107},
                 {meanvalue::kNoChange, 55}};
    // The arguments are value 100, largest deviation 7 and present tolerance 55, so kNoChange
    // hands back the 55 and the sum gives 107.
    for (const auto& c : cases)
        EXPECT_EQ(meanvalue::NewTolerance(c.choice, 100, 7, 55), c.expected) << "choice " << c.choice;
}

} // namespace
