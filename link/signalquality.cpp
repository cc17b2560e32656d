// SPDX-License-Identifier: Apache-2.0
#include "link/signalquality.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace separation {

// Judges how steady and how central a live reading is. Recent frames go into a ring buffer that
// yields a standard deviation per channel, while the current reading is measured against the
// active teach rows to give margins. RatiosOf scales the deviations by one row's tolerances, and
// WarningsOf compares margins and ratios with their limits. Apart from the window, nothing here
// keeps state.
void NoiseWindow::add(uint16_t colNo, uint16_t x, uint16_t y, uint16_t intensity) {
    if (count_ > 0 && colNo != colNo_) clear();
    colNo_ = colNo;
    values_[static_cast<std::size_t>(next_)] = {x, y, intensity};
    next_ = (next_ + 1) % kFrames;
    count_ = std::min(count_ + 1, kFrames);
}

void NoiseWindow::clear() {
    // Both must restart together: noise() reads slots 0 to count_ - 1, so a new run of frames has
    // to fill from the front.
    next_ = 0;
    count_ = 0;
}

NoiseWindow::Noise NoiseWindow::noise() const {
    if (count_ < 2) return {0.0, 0.0, 0.0};
    double mean[3] = {}, sum[3] = {};
    for (int k = 0; k < count_; ++k)
        for (int c = 0; c < 3; ++c)
            mean[c] += values_[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)];
    for (double& m : mean)
        m /= count_;
    for (int k = 0; k < count_; ++k)
        for (int c = 0; c < 3; ++c) {
            const double d = values_[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)] - mean[c];
            sum[c] += d * d;
        }
    return {std::sqrt(sum[0] / count_), std::sqrt(sum[1] / count_), std::sqrt(sum[2] / count_)};
}

LiveMargins MarginsOf(const TeachRows& ctt, int maxcolno, int recognisedRow, uint16_t x, uint16_t y,
                      uint16_t intensity) {
    const int active = std::clamp(maxcolno, 0, static_cast<int>(kTeachRows));
    const uint16_t point[kRowWords] = {x, y, 0, intensity, 0};
    LiveMargins m;
    if (recognisedRow >= 0 && recognisedRow < active) {
        const uint16_t* row = ctt[recognisedRow];
        m.row = recognisedRow;
        m.edge = row[kCto] - PointDistance(point, row);
        // Signed, so a tolerance larger than INT gives a negative low end instead of wrapping.
        // With INT 1000 and ITO 50, a reading of 1030 has 20 left to the upper end; 1060 gives
        // -10.
        const long low = static_cast<long>(row[kInt]) - row[kIto],
                   high = static_cast<long>(row[kInt]) + row[kIto];
        m.band = static_cast<double>(std::min<long>(intensity - low, high - intensity));
    }
    double nearest = std::numeric_limits<double>::infinity();
    for (int j = 0; j < active; ++j) {
        if (j == m.row) continue;
        const double room = PointDistance(point, ctt[j]) - ctt[j][kCto];
        if (room < nearest) {
            nearest = room;
            m.nearestRow = j;
        }
    }
    // Without another active row the field stays 0 rather than infinity, so nearestRow must be
    // checked first.
    if (m.nearestRow >= 0) m.nearest = nearest;
    return m;
}

NoiseRatios RatiosOf(const NoiseWindow::Noise& noise, const uint16_t* row) {
    // A zero tolerance leaves no room at all: any noise is too much.
    auto share = [](double n, uint16_t tolerance) {
        if (tolerance > 0) return n / tolerance;
        return n > 0.0 ? std::numeric_limits<double>::infinity() : 0.0;
    };
    return {share(noise.x, row[kCto]), share(noise.y, row[kCto]), share(noise.intensity, row[kIto])};
}

QualityWarnings WarningsOf(const LiveMargins& m, const NoiseRatios* ratios, double closeMargin) {
    QualityWarnings w;
    // Without a recognised row, edge and band hold a default 0, which a positive closeMargin would
    // mark as too close.
    if (m.row >= 0) {
        w.edge = m.edge < closeMargin;
        w.band = m.band < closeMargin;
    }
    w.nearest = m.nearestRow >= 0 && m.nearest < closeMargin;
    if (ratios) {
        // Strictly above: a deviation of 3 against a tolerance of 12 is exactly 0.25 and raises
        // nothing.
        w.x = ratios->x > kNoiseShareLimit;
        w.y = ratios->y > kNoiseShareLimit;
        w.intensity = ratios->intensity > kNoiseShareLimit;
    }
    return w;
}

} // namespace separation
