// SPDX-License-Identifier: Apache-2.0
// What one data frame turns into on the main panel, apart from the panel itself: the measured colour,
// the output lights, the intensity window and the chart histories.
#pragma once

#include <cstdint>

namespace framelogic {

constexpr int kHistoryPoints = 100;
constexpr int kHistoryTraces = 3;
constexpr int kHistoryValues = kHistoryPoints * kHistoryTraces;

// 0x00RRGGBB from 12-bit red, green and blue (4095 gives 255).
int MeasuredColour(std::uint16_t r, std::uint16_t g, std::uint16_t b);

// The five output lights for a colour number, bit 0 = OUT0 (weight 1) ... bit 4 = OUT4 (weight 16).
// Numbers above 31 light every light whose weight still fits, so 255 lights all five.
unsigned OutputLightMask(std::uint16_t colourNumber);

// Upper and lower limit of a teach row's intensity window, INT + ITO capped at 4095 and INT - ITO
// floored at 0.
struct Window {
    double hi;
    double lo;
};
Window IntensityWindow(std::uint16_t intensity, std::uint16_t tolerance);

// Drops the oldest point of a history (three values) and appends a new one; no allocation.
void ShiftIn(double (&history)[kHistoryValues], double a, double b, double c);

} // namespace framelogic
