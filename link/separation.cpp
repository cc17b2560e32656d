// SPDX-License-Identifier: Apache-2.0
#include "link/separation.h"

#include "link/sensorwords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace separation {

namespace {

// Relies on the order in which Verdict is declared (AtRisk 0, Close 1, Ok 2); moving an enumerator
// there reorders the list that Pairs returns.
int Rank(Verdict v) {
    return static_cast<int>(v);
}

} // namespace

const char* VerdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::AtRisk:
        return "at risk";
    case Verdict::Close:
        return "close";
    case Verdict::Ok:
        break;
    }
    return "ok";
}

const char* VerdictLabel(Verdict verdict) {
    switch (verdict) {
    case Verdict::AtRisk:
        return "AT RISK";
    case Verdict::Close:
        return "CLOSE";
    case Verdict::Ok:
        break;
    }
    return "OK";
}

double PointDistance(const uint16_t* a, const uint16_t* b) {
    // Widened before subtracting, as the squares of 16-bit differences can exceed an int. Points 3
    // and 4 apart on the axes give 5.
    const double dx = static_cast<double>(a[kX]) - b[kX];
    const double dy = static_cast<double>(a[kY]) - b[kY];
    return std::sqrt(dx * dx + dy * dy);
}

bool BandsOverlap(const uint16_t* a, const uint16_t* b) {
    // Signed, so INT 5 with ITO 10 starts at -5 instead of wrapping to a large value.
    const long aLow = static_cast<long>(a[kInt]) - a[kIto], aHigh = static_cast<long>(a[kInt]) + a[kIto];
    const long bLow = static_cast<long>(b[kInt]) - b[kIto], bHigh = static_cast<long>(b[kInt]) + b[kIto];
    return aLow <= bHigh && bLow <= aHigh;
}

std::string RowsText(const Pair& pair) {
    return std::to_string(pair.a) + "-" + std::to_string(pair.b);
}

Verdict Judge(double margin, bool bandsOverlap, double closeMargin) {
    // Either the circles or the bands apart is enough for the sensor.
    if (!bandsOverlap) return Verdict::Ok;
    // Circles that just touch (margin 0) are not at risk; with a positive closeMargin they are
    // close.
    if (margin < 0.0) return Verdict::AtRisk;
    return margin < closeMargin ? Verdict::Close : Verdict::Ok;
}

std::vector<Pair> Pairs(const TeachRows& ctt, int maxcolno, double closeMargin) {
    // Keeps the row indexes inside ctt; with 0 or 1 active rows the result is empty.
    const int active = std::clamp(maxcolno, 0, static_cast<int>(kTeachRows));
    std::vector<Pair> pairs;
    pairs.reserve(static_cast<std::size_t>(active * (active - 1) / 2 + 1));
    for (int a = 0; a < active; ++a)
        for (int b = a + 1; b < active; ++b) {
            Pair p{a, b, PointDistance(ctt[a], ctt[b]), 0.0, BandsOverlap(ctt[a], ctt[b]), Verdict::Ok};
            // Distance 50 with CTO 20 and 25 leaves 5: close under the default margin of 10 if the
            // bands overlap, otherwise ok.
            p.margin = p.distance - ctt[a][kCto] - ctt[b][kCto];
            p.verdict = Judge(p.margin, p.bandsOverlap, closeMargin);
            pairs.push_back(p);
        }
    // Sorts by the unrounded margin. The row numbers make each key unique, so the order is
    // repeatable although std::sort is not stable.
    std::sort(pairs.begin(), pairs.end(), [](const Pair& l, const Pair& r) {
        return std::tuple(Rank(l.verdict), l.margin, l.a, l.b) <
               std::tuple(Rank(r.verdict), r.margin, r.a, r.b);
    });
    return pairs;
}

// Copies inactive rows too; the caller limits them by passing ActiveRowsOfImage to Pairs.
void RowsFromImage(const uint16_t* image, TeachRows& ctt) {
    const ImageView view(image);
    for (std::size_t r = 0; r < kTeachRows; ++r)
        std::copy_n(view.row(r), kRowWords, ctt[r]);
}

int ActiveRowsOfImage(const uint16_t* image) {
    return ImageView(image).activeRows();
}

double OneDecimal(double value) {
    // Halves round away from zero, so 4.25 becomes 4.3; -0.04 would round to -0.0.
    return std::round(value * 10.0) / 10.0 + 0.0; // + 0.0 turns -0.0 into 0.0
}

std::string OneDecimalText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", OneDecimal(value));
    return text;
}

} // namespace separation
