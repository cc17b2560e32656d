// SPDX-License-Identifier: Apache-2.0
#include "rte/core/excerpt.h"

// Builds a quoted copy of the first maxBytes input bytes, escaping one at a time; the limit counts
// input, so the result can be longer.
std::string QuotedExcerpt(std::string_view bytes, std::size_t maxBytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string_view shown = bytes.substr(0, maxBytes);
    std::string quoted = "\"";
    for (const char ch : shown) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\t')
            quoted += "\\t";
        else if (c == '\r')
            quoted += "\\r";
        else if (c == '\n')
            quoted += "\\n";
        else if (c == '\\' || c == '"') {
            // Escaping the backslash keeps a typed \n distinct from a newline byte.
            quoted += '\\';
            quoted += ch;
        } else if (c < 0x20 || c >= 0x7F) {
            quoted += "\\x";
            // High then low four bits, always two digits: byte 0x1B becomes \x1B.
            quoted += kHex[c >> 4];
            quoted += kHex[c & 0xF];
        } else
            quoted += ch;
    }
    if (shown.size() < bytes.size()) return quoted + "...\" (" + std::to_string(bytes.size()) + " bytes)";
    return quoted + '"';
}
