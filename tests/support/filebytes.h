// Whole files as byte strings, for tests that write a file by hand or look at one a program wrote.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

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

} // namespace hue3::test
