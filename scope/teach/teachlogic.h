// SPDX-License-Identifier: Apache-2.0
// The arithmetic of the colour teach table, free of panels: the row colour defaults, a taught row,
// the automatic tolerance adjustment and the box and axes of the zoom view.
#pragma once

#include "link/codec.h"

#include <array>
#include <cstdint>

namespace teachlogic {

constexpr int kRows = static_cast<int>(kTeachRows); // 31 teach rows, 0 to 30
constexpr int kLastRow = kRows - 1;
// Entries 0-30 colour the teach rows; 31-44 are only carried along in the colour array file.
constexpr int kColorArraySize = 45;
constexpr int kDefaultCycle = 15;
constexpr int kMaxAdjustedTolerance = 200;

using TeachRows = uint16_t[kTeachRows][kRowWords];
using RowWords = std::array<uint16_t, kRowWords>;

// Entry k of the colour array at start: colour k mod 15 of the default list.
int DefaultRowColour(int entry);

// The five words TEACH DATA TO writes: the point, CTO 40 in EVALMODE 2 (else 100), the intensity and
// ITO 100 with PMODE STAT (0) (else 20).
RowWords TaughtRow(uint16_t x, uint16_t y, uint16_t intensity, int evalmode, int pmode);

// No.: after teaching: one up with auto increment, but never past the last row.
int NextRowNumber(int row, bool autoIncrement);

// Grows the CTO of every active row (0 to maxcolno - 1) by one per pass up to 200, until its circle
// touches the circle of another active row whose intensity band meets its own. Expects the active
// rows' CTO already set to 1. Inactive rows are left alone and are never neighbours.
void AutoAdjustTolerances(TeachRows& ctt, int maxcolno);

// Box around the circles of every row whose X or Y is above 10, active or not; 0-10000 on both axes
// when no row counts.
struct Box {
    int xmin, xmax, ymin, ymax;
};
Box TaughtCirclesBox(const TeachRows& ctt);

// Axis ranges of the zoom view for the live point (x, y): the box stretched to hold the point, made
// square around its centre and widened by 25 units on each side.
struct Axes {
    int xLow, xHigh, yLow, yHigh;
};
Axes ZoomAxes(const Box& box, int x, int y);

} // namespace teachlogic
