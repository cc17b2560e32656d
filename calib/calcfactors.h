// SPDX-License-Identifier: Apache-2.0
// The white balance: one factor per channel from the mean raw values of 100 frames on a white
// target and the SET VALUE, checked against the raw spread and the factor limits.
#pragma once

#include <array>
#include <cstdint>

namespace calib {

constexpr int kCalcFrames = 100;
constexpr uint32_t kFactorMin = 750;
constexpr uint32_t kFactorMax = 1300;

// Running sums of the raw values and of the raw spread over the frames of one calculation.
struct FrameSums {
    uint32_t r = 0, g = 0, b = 0, d = 0;
    void add(uint16_t rawR, uint16_t rawG, uint16_t rawB, uint16_t deltaraw);
};

struct Means {
    uint16_t r = 0, g = 0, b = 0, d = 0;
};
// Each sum divided by the number of frames, the remainder dropped.
Means MeansOf(const FrameSums& sums, uint32_t frames);

enum class FactorCheck { Passed, DeltaTooHigh, OutOfRange };
struct FactorOutcome {
    FactorCheck check = FactorCheck::Passed;
    std::array<uint32_t, 3> factors{}; // red, green, blue: the full quotients
};

// SET VALUE x 1024 / mean per channel (a mean of 0 counts as 1); a mean spread above maxdelta or a
// factor outside 750 to 1300 fails.
FactorOutcome ComputeFactors(uint16_t setvalue, uint16_t maxdelta, const Means& means);

extern const char* const kDeltaTooHighText;
extern const char* const kOutOfRangeText;
extern const char* const kPassedText;

// Confirmation, 100 data frames with the blinking button, the means, then SetCF.
void CalcCF();
// Reads SET VALUE and MAXIMUM DELTA, checks and, when all checks pass, puts the factors into the CF
// edit boxes; every outcome is told in a popup.
void SetCF();

} // namespace calib
