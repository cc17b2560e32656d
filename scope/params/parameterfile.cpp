/*
 * Turns a parameter image into text with one padded number per line, and back. Save formats the
 * whole image before ReplaceFile gets it; Load only opens the file and leaves parsing to Read,
 * which accepts any stream. Failures come back as a Result with a message for the operator.
 */
#include "scope/params/parameterfile.h"

#include "rte/core/fileutil.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace parameterfile {

std::string Text(const std::uint16_t (&image)[kWords]) {
    std::string text;
    char line[32];
    for (std::uint16_t word : image)
        text.append(line, static_cast<std::size_t>(std::snprintf(line, sizeof line, "%*u\r\n", kFieldWidth,
                                                                 static_cast<unsigned>(word))));
    return text;
}

Result Save(const std::string& path, const std::uint16_t (&image)[kWords]) {
    const std::string error = ReplaceFile(path, Text(image));
    // An empty message from ReplaceFile means success.
    return {error.empty(), error};
}

Result Load(const std::string& path, std::uint16_t (&image)[kWords]) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {false, "The file cannot be opened."};
    return Read(in, image);
}

Result Read(std::istream& in, std::uint16_t (&image)[kWords]) {
    // Values are collected here first, so a failed read leaves the caller's image untouched.
    std::uint16_t words[kWords];
    int count = 0;
    int lineNo = 0;
    std::string line;
    while (count < kWords && std::getline(in, line)) {
        ++lineNo;
        long long value = 0;
        const int kind = NumberOnLine(line, value);
        // Skipped lines still count in lineNo, so messages give the true position in the file.
        // Reading stops after kWords numbers; later lines are not looked at.
        if (kind == 0) continue;
        if (kind < 0 || value < 0 || value > 65535)
            return {false, "Line " + std::to_string(lineNo) + " does not hold a number from 0 to 65535."};
        words[count++] = static_cast<std::uint16_t>(value);
    }
    if (count < kWords)
        return {false, "The file holds " + std::to_string(count) + " numbers instead of " +
                           std::to_string(kWords) + " (it ends at line " + std::to_string(lineNo) + ")."};
    std::copy(std::begin(words), std::end(words), std::begin(image));
    return {};
}

} // namespace parameterfile
