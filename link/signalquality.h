// SPDX-License-Identifier: Apache-2.0
// How close the live colour sits to the edges of the row the sensor recognises, and how noisy the
// signal is: plain arithmetic over the teach rows and the last frames, free of Qt.
#pragma once

#include "link/separation.h"

#include <array>

namespace separation {

// X, Y and INT (s, i and M) of the last frames of one target, up to 100; the noise is their standard
// deviation. A new C-No is another target in front of the sensor, and the spread between two targets
// is not noise: the window starts again with it.
class NoiseWindow {
public:
    static constexpr int kFrames = 100;
    static constexpr int kFramesKnown = 10; // fewer tell too little to show

    void add(uint16_t colNo, uint16_t x, uint16_t y, uint16_t intensity);
    void clear();
    int frames() const { return count_; }
    bool known() const { return count_ >= kFramesKnown; }

    struct Noise {
        double x, y, intensity;
    };
    // Standard deviation over the frames held (divided by their number); 0 with fewer than two.
    Noise noise() const;

private:
    std::array<std::array<uint16_t, 3>, kFrames> values_{};
    int next_ = 0;
    int count_ = 0;
    uint16_t colNo_ = 0; // the C-No of the frames held
};

// The live point against the active rows. Margins are positive on the safe side: inside the
// recognised row's circle and band, outside the nearest other circle.
struct LiveMargins {
    int row = -1;         // the recognised row when it is active, else -1
    double edge = 0.0;    // CTO - distance to the row's point
    double band = 0.0;    // distance to the nearer end of the row's band
    int nearestRow = -1;  // the other active row whose circle is nearest, -1 when there is none
    double nearest = 0.0; // distance to that row's point - its CTO
};
LiveMargins MarginsOf(const TeachRows& ctt, int maxcolno, int recognisedRow, uint16_t x, uint16_t y,
                      uint16_t intensity);

// Noise over the recognised row's tolerance: X and Y against CTO, INT against ITO.
struct NoiseRatios {
    double x, y, intensity;
};
NoiseRatios RatiosOf(const NoiseWindow::Noise& noise, const uint16_t* row);

// What the live view marks: a margin under the set value, noise above a quarter of the tolerance.
constexpr double kNoiseShareLimit = 0.25;
struct QualityWarnings {
    bool edge = false, band = false, nearest = false;
    bool x = false, y = false, intensity = false;
    bool any() const { return edge || band || nearest || x || y || intensity; }
};
QualityWarnings WarningsOf(const LiveMargins& m, const NoiseRatios* ratios, double closeMargin);

} // namespace separation
