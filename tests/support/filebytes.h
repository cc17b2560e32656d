// SPDX-License-Identifier: Apache-2.0
// Whole files as byte strings, for tests that write a file by hand or look at one a program wrote.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace hue3::test {

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The lines of a file, each without its CR LF; a last piece without CR LF counts as a line too.
inline std::vector<std::string> CrLfLines(const std::string& path) {
    const std::string bytes = ReadAll(path);
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            result.push_back(bytes.substr(start));
            break;
        }
        result.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return result;
}

} // namespace hue3::test
