// SPDX-License-Identifier: Apache-2.0
#include "bridge/sparkplugcommands.h"

#include "bridge/sparkplugmetrics.h"

#include <set>

namespace {

std::string Label(const SparkplugCommandMetric& m) {
    if (!m.name.empty()) return "'" + m.name + "'";
    return m.alias ? "alias " + std::to_string(*m.alias) : "a metric without name or alias";
}

} // namespace

// Checks the metrics in order and stops at the first bad one. out may then hold the words before
// it, so the caller may use it only after true.
bool DeviceCommandWords(const std::vector<SparkplugCommandMetric>& metrics, std::size_t index,
                        RowNaming naming, std::vector<WordValue>& out, std::string& error) {
    out.clear();
    std::set<std::size_t> seen;
    for (const SparkplugCommandMetric& m : metrics) {
        const DeviceMetric d = DeviceMetricOf(index, naming, m);
        if (d.kind == DeviceMetric::Unknown) {
            error = "unknown metric " + Label(m);
            return false;
        }
        if (d.kind == DeviceMetric::Other) {
            error = Label(m) + " is not a parameter word";
            return false;
        }
        // Taken from the word, so that a metric sent by alias alone still has a readable name in
        // the errors below.
        const std::string name = WordName(d.word, naming);
        if (!m.number) {
            error = name + ": not a whole number";
            return false;
        }
        uint16_t value = 0;
        if (!CheckWordValue(d.word, *m.number, name, value, error)) return false;
        // Compared by word, not by metric, so a word sent once by name and once by alias is caught
        // too.
        if (!seen.insert(d.word).second) {
            error = name + " is given twice";
            return false;
        }
        out.push_back({d.word, value});
    }
    if (out.empty()) {
        error = "nothing to change: give Parameters/ metrics";
        return false;
    }
    return true;
}
