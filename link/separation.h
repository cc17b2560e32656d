// SPDX-License-Identifier: Apache-2.0
// How well the sensor can keep the active teach rows apart: the distance of every pair of rows on the
// colour plane, the room left between their tolerance circles and whether their intensity bands
// overlap. Plain arithmetic on the row words, free of Qt: the operator program and hue3ctl share it.
#pragma once

#include "link/codec.h"

#include <cstdint>
#include <string>
#include <vector>

namespace separation {

using TeachRows = uint16_t[kTeachRows][kRowWords];

// Room between two circles below which a pair whose bands overlap is called close.
constexpr int kDefaultMargin = 10;

// Row words, the same in both calculation modes (s, i, siTO, M, MTO sit where X, Y, CTO, INT, ITO do).
enum RowWord { kX = 0, kY = 1, kCto = 2, kInt = 3, kIto = 4 };

// AT RISK: the circles overlap and so do the bands; the sensor cannot tell the two rows apart.
// CLOSE: the bands overlap and the circles are less than the set margin apart.
enum class Verdict { AtRisk, Close, Ok };
const char* VerdictName(Verdict verdict);  // "at risk", "close", "ok"
const char* VerdictLabel(Verdict verdict); // "AT RISK", "CLOSE", "OK", as the lists show it

// Distance of the colour points of two rows.
double PointDistance(const uint16_t* a, const uint16_t* b);
// The bands INT - ITO ... INT + ITO meet, ends included (a lower end may be negative).
bool BandsOverlap(const uint16_t* a, const uint16_t* b);

struct Pair {
    int a, b;        // rows, a < b
    double distance; // between the colour points
    double margin;   // distance - CTO of a - CTO of b; negative where the circles overlap
    bool bandsOverlap;
    Verdict verdict;
};

std::string RowsText(const Pair& pair); // "0-4"

Verdict Judge(double margin, bool bandsOverlap, double closeMargin);

// Every pair of the active rows 0 to maxcolno - 1 (at most 31), at risk first, then close, then ok,
// each by margin, smallest first (ties by row numbers).
std::vector<Pair> Pairs(const TeachRows& ctt, int maxcolno, double closeMargin = kDefaultMargin);

// The rows as the parameter image holds them, and the number of active rows it names (capped at 31).
void RowsFromImage(const uint16_t* image, TeachRows& ctt);
int ActiveRowsOfImage(const uint16_t* image);

// A value as the list shows it: one decimal, never "-0.0".
double OneDecimal(double value);
std::string OneDecimalText(double value); // "4.5"

} // namespace separation
