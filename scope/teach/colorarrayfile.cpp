// SPDX-License-Identifier: Apache-2.0
#include "scope/teach/colorarrayfile.h"

#include "rte/core/fileutil.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace colorarrayfile {

// Reads and writes two small files, the colour array as text and the start-up path as a fixed
// block of bytes. Both savers build the whole content in memory and pass it to ReplaceFile, whose
// error text becomes the Result. Both loaders read through ReadSmallFile with a byte limit and set
// the caller's output only after the checks have passed, so a failed load leaves it as it was.
Result Save(const std::string& path, const int (&colours)[kColours]) {
    std::string text;
    char line[32];
    for (int colour : colours)
        text.append(
            line, static_cast<std::size_t>(std::snprintf(line, sizeof line, "%*d\r\n", kFieldWidth, colour)));
    const std::string error = ReplaceFile(path, text);
    return {error.empty(), error};
}

Result Load(const std::string& path, int (&colours)[kColours]) {
    std::string text;
    long long size = 0;
    const int r = ReadSmallFile(path, kMaxFileBytes, text, size);
    if (r == -1) return {false, "The file cannot be opened."};
    if (r == -2)
        return {false, "The file is " + std::to_string(size) +
                           " bytes long; a colour array file is at most " + std::to_string(kMaxFileBytes) +
                           " bytes long."};

    std::istringstream in(text);
    int read[kColours];
    int count = 0;
    int lineNo = 0;
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines are counted too, so the number in a message matches the line seen in an
        // editor.
        ++lineNo;
        long long value = 0;
        // A kind of 0 skips the line and a negative one rejects the file. Otherwise the value
        // decides: 16777215 is accepted, 16777216 is not.
        const int kind = NumberOnLine(line, value);
        if (kind == 0) continue;
        if (kind < 0 || value < 0 || value > 0xFFFFFF)
            return {false, "Line " + std::to_string(lineNo) + " does not hold a colour (a number from 0 to " +
                               std::to_string(0xFFFFFF) + ")."};
        // Checked after the blank-line skip and before the store, so empty lines after the last
        // colour are accepted, while a 46th number is refused and not written past the end of
        // read.
        if (count == kColours)
            return {false, "Line " + std::to_string(lineNo) + " holds a colour beyond the " +
                               std::to_string(kColours) + " of a colour array."};
        read[count++] = static_cast<int>(value);
    }
    if (count < kColours)
        return {false, "The file holds " + std::to_string(count) + " colours instead of " +
                           std::to_string(kColours) + " (it ends at line " + std::to_string(lineNo) + ")."};
    std::copy(std::begin(read), std::end(read), std::begin(colours));
    return {};
}

Result SaveStartupPath(const std::string& file, const std::string& arrayPath) {
    // A zero byte inside the path would cut it short when read back, so it is refused as well.
    // With at most 259 bytes copied, at least one zero of the block remains as the end mark.
    if (arrayPath.size() > static_cast<std::size_t>(kMaxPathLength) ||
        arrayPath.find('\0') != std::string::npos)
        return {false, "The path is longer than " + std::to_string(kMaxPathLength) + " characters."};
    std::string bytes(kStartupPathBytes, '\0');
    std::copy(arrayPath.begin(), arrayPath.end(), bytes.begin());
    const std::string error = ReplaceFile(file, bytes);
    return {error.empty(), error};
}

Result LoadStartupPath(const std::string& file, std::string& arrayPath) {
    // The size first: whatever else lies there under this name is never read.
    std::string bytes;
    long long size = 0;
    const int r = ReadSmallFile(file, kStartupPathBytes, bytes, size);
    if (r == -1) return {false, "cannot be opened"};
    // For a file over the limit the length comes from size; for a shorter one it is the count of
    // bytes read.
    if (r == -2 || bytes.size() != static_cast<std::size_t>(kStartupPathBytes))
        return {false, "holds " + std::to_string(r == -2 ? size : static_cast<long long>(bytes.size())) +
                           " bytes instead of " + std::to_string(kStartupPathBytes)};
    const auto end = bytes.find('\0');
    if (end == std::string::npos) return {false, "holds no zero byte after the path"};
    if (end == 0) return {false, "names no file"};
    arrayPath = bytes.substr(0, end);
    return {};
}

} // namespace colorarrayfile
