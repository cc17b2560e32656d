// SPDX-License-Identifier: Apache-2.0
// The arithmetic of the mean-value teach: the mean of the captured frames, their largest deviation
// from it, and the tolerances TEACH TO TABLE writes.
#pragma once

#include <cstdint>

namespace meanvalue {

constexpr int kCaptureRows = 100;
// R, G, B, X, Y, INT (R, G, B, s, i, M).
constexpr int kColumns = 6;
enum Column { kR = 0, kG, kB, kX, kY, kInt };

struct Stats {
    uint16_t mean[kColumns] = {};
    int maxDeltaXY = 0;  // integer part of the largest distance from the mean point
    int maxDeltaInt = 0; // largest distance from the mean intensity
};

// Means truncated toward zero over the first n rows; all 0 for n = 0.
Stats Compute(const uint16_t (*rows)[kColumns], int n);

// TEACH CTO WITH / TEACH ITO WITH: 0 the value, 1 the deviation, 2 both added, 3 no change (the
// tolerance the row holds now).
enum Choice { kValue = 0, kMaxDelta = 1, kMaxDeltaPlusValue = 2, kNoChange = 3 };
int NewTolerance(int choice, int value, int maxDelta, int current);

} // namespace meanvalue
