// SPDX-License-Identifier: Apache-2.0
#include "ctl/separationreport.h"

#include "ctl/ctlformat.h"
#include "link/sensorwords.h"

namespace ctl {

// Turns a parameter image into a list of teach-row pairs with verdicts and prints it as an aligned
// table or as JSON. SeparationOf unpacks the rows, takes the active count and the mode from the
// image, and leaves distances and verdicts to separation::Pairs. Both printers only read the
// finished report, so they show the same pairs in the same order. atRisk looks at the first pair
// alone, which relies on Pairs putting an at-risk pair, if there is one, at the front.
bool SeparationReport::atRisk() const {
    return !pairs.empty() && pairs.front().verdict == separation::Verdict::AtRisk;
}

SeparationReport SeparationOf(const ImageWords& image, int margin) {
    SeparationReport report;
    separation::TeachRows ctt;
    separation::RowsFromImage(image.data(), ctt);
    report.margin = margin;
    const ImageView view(image.data());
    report.active = view.activeRows();
    report.siMode = view.mode() == CalcMode::SI;
    report.pairs = separation::Pairs(ctt, report.active, margin);
    return report;
}

std::string SeparationText(const SeparationReport& report, const std::string& source) {
    std::string text = "separation of " + source + " (" + (report.siMode ? "s/i" : "X/Y") + ", MAXCOL-No. " +
                       std::to_string(report.active) + ", margin " + std::to_string(report.margin) + ")\n";
    if (report.pairs.empty()) return text + "no pairs: fewer than two active rows\n";
    const CalcMode mode = report.siMode ? CalcMode::SI : CalcMode::XY;
    text += "ROWS    DISTANCE    MARGIN  " +
            LeftAligned(std::string(RowWordName(mode, kRowInt)) + " BANDS", 8) + "  VERDICT\n";
    // Indexed by the verdict's numeric value: the summary reads 0 as at risk, 1 as close and 2 as
    // ok, so a reordered Verdict would swap the counts and a fourth value would write past the
    // array.
    int counts[3] = {};
    for (const separation::Pair& p : report.pairs) {
        ++counts[static_cast<int>(p.verdict)];
        text += LeftAligned(separation::RowsText(p), 6) +
                RightAligned(separation::OneDecimalText(p.distance), 10) +
                RightAligned(separation::OneDecimalText(p.margin), 10) + "  " +
                LeftAligned(p.bandsOverlap ? "overlap" : "apart", 9) + "  " +
                separation::VerdictLabel(p.verdict) + "\n";
    }
    return text + std::to_string(counts[0]) + " at risk, " + std::to_string(counts[1]) + " close, " +
           std::to_string(counts[2]) + " ok\n";
}

std::string SeparationJson(const SeparationReport& report) {
    std::string json = "{\"margin\": " + std::to_string(report.margin) + ", \"pairs\": [";
    // Empty before the first pair and a comma from then on, so no comma trails and an empty list
    // prints as [].
    const char* separator = "";
    for (const separation::Pair& p : report.pairs) {
        json += separator;
        json += "{\"rows\": [" + std::to_string(p.a) + ", " + std::to_string(p.b) +
                "], \"distance\": " + separation::OneDecimalText(p.distance) +
                ", \"margin\": " + separation::OneDecimalText(p.margin) +
                ", \"bands_overlap\": " + (p.bandsOverlap ? "true" : "false") + ", \"verdict\": \"" +
                separation::VerdictName(p.verdict) + "\"}";
        separator = ", ";
    }
    return json + "]}\n";
}

} // namespace ctl
