// SPDX-License-Identifier: Apache-2.0
// The factor calculation: the checks and arithmetic of the factors, the means of 100 frames, and
// SetCF's all-or-nothing store with its popups.
#include "calib/calcfactors.h"
#include "common/core/programstate.h"
#include "tests/calib/calibfixture.h"

#include <array>
#include <ostream>

namespace {

using calib::ComputeFactors;
using calib::FactorCheck;
using calib::Means;

// One row of the table: the set value, the largest allowed spread and the four means (r, g, b, d)
// go in, the check result and the factors are expected out. The name becomes part of the test's
// name.
struct FactorCase {
    const char* name;
    uint16_t setvalue;
    uint16_t maxdelta;
    Means means;
    FactorCheck check;
    std::array<uint32_t, 3> factors; // compared when the check passes, or as far as computed
};

// A factor is the set value times 1024 divided by the channel's mean, truncated: 2000 * 1024 /
// 1500 gives 1365. The accepted range is 750 to 1300 with both ends included, and one channel
// outside it fails the whole row.
const FactorCase kFactorCases[] = {
    {"balanced", 2000, 100, {2000, 2048, 1600, 50}, FactorCheck::Passed, {1024, 1000, 1280}},
    {"blueTooLow", 2000, 100, {2000, 2048, 1500, 50}, FactorCheck::OutOfRange, {1024, 1000, 1365}},
    {"zeroMeanCountsAsOne", 2, 100, {0, 2, 2, 0}, FactorCheck::OutOfRange, {2048, 1024, 1024}},
    {"zeroSetValue", 0, 100, {0, 2000, 2000, 0}, FactorCheck::OutOfRange, {0, 0, 0}},
    // 66,536 would wrap to 1000 as a 16-bit word and pass: the check is on the full quotient.
    {"quotientAbove16Bits", 2794, 100, {43, 2794, 2794, 0}, FactorCheck::OutOfRange, {66536, 1024, 1024}},
    {"lowestAccepted", 750, 100, {1024, 1024, 1024, 0}, FactorCheck::Passed, {750, 750, 750}},
    {"highestAccepted", 1300, 100, {1024, 1024, 1024, 0}, FactorCheck::Passed, {1300, 1300, 1300}},
    {"justBelowRange", 749, 100, {1024, 1024, 1024, 0}, FactorCheck::OutOfRange, {749, 749, 749}},
    {"justAboveRange", 1301, 100, {1024, 1024, 1024, 0}, FactorCheck::OutOfRange, {1301, 1301, 1301}},
    {"deltaEqualToMaximumPasses",
     2000,
     150,
     {2000, 2000, 2000, 150},
     FactorCheck::Passed,
     {1024, 1024, 1024}},
    {"deltaOneAboveMaximumFails", 2000, 149, {2000, 2000, 2000, 150}, FactorCheck::DeltaTooHigh, {0, 0, 0}},
    {"quotientTruncated", 2000, 100, {2001, 1999, 1600, 0}, FactorCheck::Passed, {1023, 1024, 1280}},
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const FactorCase& c, std::ostream* os) {
    *os << c.name;
}

class FactorCases : public ::testing::TestWithParam<FactorCase> {};

TEST_P(FactorCases, checkAndFactors) {
    const FactorCase& c = GetParam();
    const auto outcome = ComputeFactors(c.setvalue, c.maxdelta, c.means);
    EXPECT_EQ(outcome.check, c.check);
    // When the spread is too high the factors are not compared, so the zeros in that row are only
    // filler.
    if (c.check != FactorCheck::DeltaTooHigh) {
        EXPECT_EQ(outcome.factors, c.factors);
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique,
// so a new row needs a name of that kind.
INSTANTIATE_TEST_SUITE_P(ComputeFactors, FactorCases, ::testing::ValuesIn(kFactorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameMeans, areTruncatedSumsOverTheFrames) {
    calib::FrameSums sums;
    for (int k = 0; k < 99; ++k)
        sums.add(2050, 2000, 1000, 40);
    // The last frame differs so that three sums do not divide evenly: red 99 * 2050 + 2049 =
    // 204999 gives 2049, blue 100099 gives 1000 and d 4001 gives 40. Rounding would give 2050 and
    // 1001.
    sums.add(2049, 2000, 1099, 41);
    EXPECT_EQ(sums.r, 204999u);
    const Means means = calib::MeansOf(sums, 100);
    EXPECT_EQ(means.r, 2049);
    EXPECT_EQ(means.g, 2000);
    EXPECT_EQ(means.b, 1000);
    EXPECT_EQ(means.d, 40);
}

TEST(FrameMeans, largestFramesDoNotOverflowTheSums) {
    calib::FrameSums sums;
    // Each sum reaches 100 * 65535 = 6,553,500, far beyond 16 bits, so narrower sums would wrap
    // and spoil the means.
    for (int k = 0; k < 100; ++k)
        sums.add(65535, 65535, 65535, 65535);
    const Means means = calib::MeansOf(sums, 100);
    EXPECT_EQ(means.r, 65535);
    EXPECT_EQ(means.d, 65535);
}

// SetCF on the panel: what the user sees and whether the boxes change.
class SetCFTest : public CalibTest {
protected:
    void SetUp() override {
        CalibTest::SetUp();
        // Boxes and stored factors start at the same values, none of which a test here computes,
        // so even a single overwritten factor shows.
        for (auto [control, v] : {std::pair{PANEL_CFR, 1111}, {PANEL_CFG, 1222}, {PANEL_CFB, 1333}})
            SetCtrlVal(panel(), control, v);
        Program().calibFactors = {1111, 1222, 1333};
        SetCtrlVal(panel(), PANEL_SETVALUE, 2000);
        SetCtrlVal(panel(), PANEL_MAXDELTA, 100);
    }
    // Fills the means that SetCF works from directly, so no frames have to be polled first.
    void setMeans(uint16_t r, uint16_t g, uint16_t b, uint16_t d) {
        calib::calibCalc.meanR = r;
        calib::calibCalc.meanG = g;
        calib::calibCalc.meanB = b;
        calib::calibCalc.meanD = d;
    }
    // Looks at the boxes and the program state separately, since either could change without the
    // other.
    void expectFactorsUnchanged() {
        EXPECT_EQ(factorBoxes(), (std::vector<int>{1111, 1222, 1333}));
        EXPECT_EQ(Program().calibFactors.cfrot, 1111);
        EXPECT_EQ(Program().calibFactors.cfgruen, 1222);
        EXPECT_EQ(Program().calibFactors.cfblau, 1333);
    }
};

TEST_F(SetCFTest, passedFactorsGoIntoTheBoxesWithTheirPopup) {
    // The spread of 100 equals the maximum set in SetUp, which still passes.
    setMeans(2000, 2048, 1600, 100);
    calib::SetCF();
    EXPECT_EQ(factorBoxes(), (std::vector<int>{1024, 1000, 1280}));
    EXPECT_EQ(Program().calibFactors.cfblau, 1280);
    // Must be an ASSERT: the lines below dereference the last popup, which needs one to exist.
    ASSERT_EQ(popups.popups().size(), 1u);
    EXPECT_EQ(popups.last()->title, "CALIBRATION PASSED!");
    EXPECT_EQ(popups.last()->text, calib::kPassedText);
}

TEST_F(SetCFTest, oneFactorOutOfRangeStoresNoneOfThem) {
    // Red and green come out at 1024 and 1000, both in range; only blue, at 1365, fails.
    setMeans(2000, 2048, 1500, 0);
    calib::SetCF();
    expectFactorsUnchanged();
    ASSERT_EQ(popups.popups().size(), 1u);
    EXPECT_EQ(popups.last()->title, "ATTENTION!");
    EXPECT_EQ(popups.last()->text, calib::kOutOfRangeText);
}

TEST_F(SetCFTest, rawSpreadAboveMaximumDeltaStoresNothing) {
    // All three factors would be 1024, so only the spread, one above the maximum of 100, can cause
    // the refusal.
    setMeans(2000, 2000, 2000, 101);
    calib::SetCF();
    expectFactorsUnchanged();
    ASSERT_EQ(popups.popups().size(), 1u);
    EXPECT_EQ(popups.last()->title, "ATTENTION!");
    EXPECT_EQ(popups.last()->text, calib::kDeltaTooHighText);
}

} // namespace
