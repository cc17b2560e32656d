/*
 * Stores a parameter set as text, one number a line, and reads it back. Save writes a temporary
 * file and renames it over the target, so the old file stays whole until the new one is complete.
 * Load collects the numbers in a local array and copies them out only when the set is full, so a
 * failed load leaves the caller's image unchanged.
 */
#include "scope/parameterfile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace parameterfile {

Result Save(const std::string& path, const std::uint16_t (&image)[kWords]) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return {false, "The file cannot be written: " + temp};
        char line[32];
        for (std::uint16_t word : image) {
            const int n =
                std::snprintf(line, sizeof line, "%*u\r\n", kFieldWidth, static_cast<unsigned>(word));
            out.write(line, n);
        }
        // Buffered data may reach the disk only on closing, so a full disk can show up here; the
        // stream is therefore tested after close.
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            return {false, "Writing failed: " + temp};
        }
    }
    std::error_code ec;
    // The error code overload reports a failure as a value instead of throwing.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        return {false, "The file cannot be replaced: " + path};
    }
    return {};
}

Result Load(const std::string& path, std::uint16_t (&image)[kWords]) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {false, "The file cannot be opened."};

    std::uint16_t words[kWords];
    int count = 0;
    int lineNo = 0;
    std::string line;
    while (count < kWords && std::getline(in, line)) {
        ++lineNo;
        const auto first = line.find_first_not_of(" \t\r");
        // Blank lines are skipped but still counted, so messages give the line number an editor
        // shows.
        if (first == std::string::npos) continue;
        const auto last = line.find_last_not_of(" \t\r");
        const char* begin = line.data() + first;
        const char* end = line.data() + last + 1;
        unsigned long value = 0;
        const auto [ptr, ec] = std::from_chars(begin, end, value);
        // The end pointer catches trailing text: "12a" parses as 12 but stops at the a. A minus
        // sign is refused as well, since the target is unsigned.
        if (ec != std::errc() || ptr != end || value > 65535)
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
