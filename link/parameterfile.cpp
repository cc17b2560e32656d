// SPDX-License-Identifier: Apache-2.0
#include "link/parameterfile.h"

#include "rte/core/fileutil.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace parameterfile {

// Converts the parameter image to text and back. Save() writes what Text() builds; Load() and
// Read() differ in where they fetch their size-limited text and how they word a failure, then both
// hand it to Parse(), which alone judges the content.
std::string Text(const std::uint16_t (&image)[kWords]) {
    std::string text;
    char line[32];
    // The word 500 becomes seven blanks, the three digits, CR and LF: 12 characters, well within
    // line. snprintf returns that length, so append needs no search for the terminator.
    for (std::uint16_t word : image)
        text.append(line, static_cast<std::size_t>(std::snprintf(line, sizeof line, "%*u\r\n", kFieldWidth,
                                                                 static_cast<unsigned>(word))));
    return text;
}

namespace {

Result TooLong(const std::string& what) {
    return {false, what + "; a parameter file is at most " + std::to_string(kMaxFileBytes) + " bytes long."};
}

} // namespace

Result Save(const std::string& path, const std::uint16_t (&image)[kWords]) {
    const std::string error = ReplaceFile(path, Text(image));
    // An empty string from ReplaceFile means success, so one string gives both the flag and the
    // message.
    return {error.empty(), error};
}

Result Load(const std::string& path, std::uint16_t (&image)[kWords]) {
    std::string text;
    long long size = 0;
    const int r = ReadSmallFile(path, kMaxFileBytes, text, size);
    if (r == -1) return {false, "The file cannot be opened."};
    if (r == -2) return TooLong("The file is " + std::to_string(size) + " bytes long");
    return Parse(text, image);
}

Result Read(std::istream& in, std::uint16_t (&image)[kWords]) {
    std::string text;
    const int r = ReadSmallStream(in, kMaxFileBytes, text);
    if (r == -1) return {false, "The input cannot be read."};
    if (r == -2) return TooLong("The input is longer");
    return Parse(text, image);
}

Result Parse(const std::string& text, std::uint16_t (&image)[kWords]) {
    // Filled first and copied out only at the end, because a file can still be refused at its last
    // line.
    std::uint16_t words[kWords];
    int count = 0;
    int lineNo = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        ++lineNo;
        long long value = 0;
        const int kind = NumberOnLine(line, value);
        // Skipped lines were already counted in lineNo, so the line named in an error matches what
        // an editor shows.
        if (kind == 0) continue;
        // Anything after the set means the file is not the set it looks like: a SEND would lose it.
        if (count == kWords)
            return {false, "Line " + std::to_string(lineNo) + " follows the " + std::to_string(kWords) +
                               " numbers of a parameter set."};
        if (kind < 0 || value < 0 || value > 65535)
            return {false, "Line " + std::to_string(lineNo) + " does not hold a number from 0 to 65535."};
        // count is below kWords here: a 203rd line with content was refused above, before its
        // value was looked at, which keeps this write inside words.
        words[count++] = static_cast<std::uint16_t>(value);
    }
    if (count < kWords)
        return {false, "The file holds " + std::to_string(count) + " numbers instead of " +
                           std::to_string(kWords) + " (it ends at line " + std::to_string(lineNo) + ")."};
    std::copy(std::begin(words), std::end(words), std::begin(image));
    return {};
}

} // namespace parameterfile
