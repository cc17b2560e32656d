// SPDX-License-Identifier: Apache-2.0
#include "scope/teach/teachlogic.h"

#include "link/separation.h"

#include <algorithm>
#include <utility>

namespace teachlogic {

namespace {

// Works on rows and boxes handed in by the caller and keeps no state between calls.
// AutoAdjustTolerances changes the rows in place, while the other calculations return new values.
// For the zoom view TaughtCirclesBox comes first, and its box then goes into ZoomAxes with each
// live point.
constexpr int kDefaultColours[kDefaultCycle] = {0xFF0000, 0x80FF00, 0x0000FF, 0x000000, 0xFF80C0,
                                                0xFFFF00, 0x808000, 0x800080, 0x80FFFF, 0xFF0080,
                                                0x400080, 0xFF00FF, 0x008000, 0x408080, 0x800000};

using separation::kCto;
using separation::kX;
using separation::kY;

// Integer part of the distance between the colour points of two rows.
long Distance(const uint16_t* a, const uint16_t* b) {
    // The fraction is cut off, so 50.9 counts as 50 and circles count as touching up to one unit
    // early.
    return static_cast<long>(separation::PointDistance(a, b));
}

struct Range {
    int low, high;
};

// The box's range on one axis, stretched to the live value.
Range Stretch(int min, int max, int value) {
    if (value > max) return {min, value};
    if (value < min) return {value, max};
    return {min, max};
}

} // namespace

int DefaultRowColour(int entry) {
    // The remainder of a negative number is negative in C++, so the cycle is added and the
    // remainder taken again: -1 gives 14, and 31 gives 1.
    return kDefaultColours[((entry % kDefaultCycle) + kDefaultCycle) % kDefaultCycle];
}

RowWords TaughtRow(uint16_t x, uint16_t y, uint16_t intensity, int evalmode, int pmode) {
    return {x, y, static_cast<uint16_t>(evalmode == 2 ? 40 : 100), intensity,
            static_cast<uint16_t>(pmode == 0 ? 100 : 20)};
}

int NextRowNumber(int row, bool autoIncrement) {
    return autoIncrement && row < kLastRow ? row + 1 : row;
}

void AutoAdjustTolerances(TeachRows& ctt, int maxcolno) {
    // Keeps a count outside 0 to 31 from indexing past the table.
    const int active = std::clamp(maxcolno, 0, kRows);
    // Starts at 2 because the CTOs come in as 1. Growth is written at once, so later rows of a
    // pass already meet it: two rows 5 apart with meeting bands go to 2 and 2, then the first to
    // 3, and the second stays at 2 because 2 + 3 reaches 5. CTOs do not shrink, so a blocked row
    // stays blocked.
    for (int r = 2; r <= kMaxAdjustedTolerance; ++r) {
        for (int i = 0; i < active; ++i) {
            const long ci = ctt[i][kCto];
            bool blocked = false;
            for (int j = 0; j < active && !blocked; ++j)
                blocked = j != i && Distance(ctt[i], ctt[j]) <= ci + ctt[j][kCto] &&
                          separation::BandsOverlap(ctt[i], ctt[j]);
            if (!blocked) ctt[i][kCto] = static_cast<uint16_t>(r);
        }
    }
}

Box TaughtCirclesBox(const TeachRows& ctt) {
    Box box{10000, 0, 10000, 0};
    for (int row = 0; row < kRows; ++row) {
        const int x = ctt[row][kX], y = ctt[row][kY], cto = ctt[row][kCto];
        // Passes over rows near the origin, such as the 1, 1 of a reset row, which would drag the
        // box to the corner.
        if (x <= 10 && y <= 10) continue;
        box.xmin = std::min(box.xmin, x - cto);
        box.xmax = std::max(box.xmax, x + cto);
        box.ymin = std::min(box.ymin, y - cto);
        box.ymax = std::max(box.ymax, y + cto);
    }
    // With no row counted the start values cross and the swap makes 0 to 10000.
    if (box.xmax < box.xmin) std::swap(box.xmin, box.xmax);
    if (box.ymax < box.ymin) std::swap(box.ymin, box.ymax);
    return box;
}

Axes ZoomAxes(const Box& box, int x, int y) {
    const Range xr = Stretch(box.xmin, box.xmax, x);
    const Range yr = Stretch(box.ymin, box.ymax, y);
    // With x 4000 to 4400, y 3000 to 3100 and the live point (4500, 3050), x stretches to 4500 and
    // the sides are 500 and 100. The centre is (4250, 3050) and half the longer side 250, so the
    // axes become 3975 to 4525 and 2775 to 3325.
    const int sx = xr.high - xr.low, sy = yr.high - yr.low;
    const int cx = xr.low + sx / 2, cy = yr.low + sy / 2;
    const int half = std::max(sx, sy) / 2;
    return {cx - half - 25, cx + half + 25, cy - half - 25, cy + half + 25};
}

} // namespace teachlogic
