// SPDX-License-Identifier: Apache-2.0
#include "scope/live/framelogic.h"

#include <algorithm>

namespace framelogic {

int MeasuredColour(std::uint16_t r, std::uint16_t g, std::uint16_t b) {
    // Values above 4095 are shown as received elsewhere; here they must not spill into the next channel.
    const auto channel = [](std::uint16_t v) { return std::min(v / 16, 255); };
    return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

unsigned OutputLightMask(std::uint16_t colourNumber) {
    unsigned v = colourNumber;
    unsigned mask = 0;
    for (unsigned weight : {16u, 8u, 4u, 2u}) {
        if (v >= weight) {
            mask |= weight;
            v -= weight;
        }
    }
    if (v >= 1) mask |= 1;
    return mask;
}

Window IntensityWindow(std::uint16_t intensity, std::uint16_t tolerance) {
    // Computed wide: a 16-bit sum would wrap for large table values and put the upper limit below INT.
    const int hi = std::min(int{intensity} + int{tolerance}, 4095);
    const int lo = std::max(int{intensity} - int{tolerance}, 0);
    return {static_cast<double>(hi), static_cast<double>(lo)};
}

void ShiftIn(double (&history)[kHistoryValues], double a, double b, double c) {
    std::copy(history + kHistoryTraces, history + kHistoryValues, history);
    history[kHistoryValues - 3] = a;
    history[kHistoryValues - 2] = b;
    history[kHistoryValues - 1] = c;
}

} // namespace framelogic
