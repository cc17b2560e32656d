// SPDX-License-Identifier: Apache-2.0
// hue3ctl separation: the pairs of active teach rows of one parameter set with their verdicts, as the
// operator program's SEPARATION view lists them, in text and JSON.
#pragma once

#include "link/sensortransactions.h"
#include "link/separation.h"

#include <string>
#include <vector>

namespace ctl {

struct SeparationReport {
    std::vector<separation::Pair> pairs;
    int margin = separation::kDefaultMargin;
    int active = 0;      // MAXCOL-No. as the operator program takes it (at most 31)
    bool siMode = false; // the rows hold s, i, siTO, M, MTO
    bool atRisk() const;
};

SeparationReport SeparationOf(const ImageWords& image, int margin);

// A title naming the source, the aligned list and a count of each verdict.
std::string SeparationText(const SeparationReport& report, const std::string& source);
// {"margin": N, "pairs": [{"rows": [a, b], "distance": d, "margin": m, "bands_overlap": true|false,
// "verdict": "at risk"|"close"|"ok"}, ...]}, distance and margin with one decimal.
std::string SeparationJson(const SeparationReport& report);

} // namespace ctl
