// SPDX-License-Identifier: Apache-2.0
#include "bridge/promtext.h"

#include <cmath>
#include <cstdio>

// Builds the exposition text by appending to one string. Calling family writes the header lines
// and remembers the name, which begin puts in front of each sample, so family must come first and
// a family's samples must follow before the next one starts.
void PromText::family(std::string_view name, std::string_view type, std::string_view help) {
    name_ = name;
    out_.append("# HELP ").append(name).append(" ").append(help).append("\n");
    out_.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

void PromText::begin(Labels labels) {
    out_ += name_;
    if (labels.size() == 0) return;
    char sep = '{';
    for (const auto& [key, value] : labels) {
        out_.append(1, sep).append(key).append("=\"");
        for (const char c : value) {
            // A value a"b comes out as a\"b; a line break becomes a backslash and an n, keeping
            // the sample on one line.
            if (c == '\\' || c == '"') out_ += '\\';
            if (c == '\n')
                out_ += "\\n";
            else
                out_ += c;
        }
        out_ += '"';
        sep = ',';
    }
    out_ += '}';
}

void PromText::sample(Labels labels, std::uint64_t value) {
    begin(labels);
    out_.append(" ").append(std::to_string(value)).append("\n");
}

void PromText::sample(Labels labels, double value) {
    begin(labels);
    char text[32];
    std::snprintf(text, sizeof text, " %.9g\n", value);
    out_ += text;
}
