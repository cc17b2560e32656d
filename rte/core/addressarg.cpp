// SPDX-License-Identifier: Apache-2.0
#include "rte/core/addressarg.h"

#include "rte/core/comports.h"

#include <algorithm>
#include <cctype>

// Turns argument text into numbers, port choices and words. The serial parser range-checks
// all-digit text through the decimal parser and takes other non-empty text as a device.
long DecimalValue(const std::string& text, long limit) {
    if (text.empty()) return -1;
    long v = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
        v = v * 10 + (c - '0');
        // Testing after each digit stops v from growing: with limit 255, "99999" ends at 999.
        if (v > limit) return -1;
    }
    return v;
}

bool ParseSerialArg(const std::string& text, int& port, std::string& device) {
    port = 0;
    device.clear();
    if (text.empty()) return false;
    if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) {
        device = text;
        return true;
    }
    const long n = DecimalValue(text, kMaxComPort);
    // Refuses 0 as well as the -1 that "256" yields.
    if (n < 1) return false;
    port = static_cast<int>(n);
    return true;
}

std::vector<std::string> BlankSeparatedWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has unspecified contents, so it is cleared before reuse.
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}
