// SPDX-License-Identifier: Apache-2.0
#include "scope/teach/meanvalue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace meanvalue {

// Computes the figures of the mean-value teach from its arguments alone, without panels or shared
// state. Compute goes over the rows twice, because the deviations are measured from means that
// must be finished first. NewTolerance then turns a deviation, a typed value or both into the
// tolerance to write.
Stats Compute(const uint16_t (*rows)[kColumns], int n) {
    Stats s;
    if (n <= 0) return s;
    for (int c = 0; c < kColumns; ++c) {
        long sum = 0;
        for (int k = 0; k < n; ++k)
            sum += rows[k][c];
        s.mean[c] = static_cast<uint16_t>(sum / n);
    }
    for (int k = 0; k < n; ++k) {
        const long dx = std::labs(static_cast<long>(rows[k][kX]) - s.mean[kX]);
        const long dy = std::labs(static_cast<long>(rows[k][kY]) - s.mean[kY]);
        // The cast drops the fraction: dx = 3 and dy = 5 give 5.83, kept as 5.
        const int distance = static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        s.maxDeltaXY = std::max(s.maxDeltaXY, distance);
        s.maxDeltaInt = std::max(
            s.maxDeltaInt, static_cast<int>(std::labs(static_cast<long>(rows[k][kInt]) - s.mean[kInt])));
    }
    return s;
}

int NewTolerance(int choice, int value, int maxDelta, int current) {
    switch (choice) {
    case kValue:
        return value;
    case kMaxDelta:
        return maxDelta;
    case kMaxDeltaPlusValue:
        return maxDelta + value;
    // Takes kNoChange and also any value outside the enum.
    default:
        return current;
    }
}

} // namespace meanvalue
