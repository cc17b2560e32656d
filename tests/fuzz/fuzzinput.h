// SPDX-License-Identifier: Apache-2.0
// The readers under test take a path: each input is written to a file in a directory of this
// process's own, removed when the run ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fuzz {

// Kept until after the exit handler that removes it, so never destroyed.
inline const std::string& WorkDir() {
    static const std::string* dir = [] {
        auto* d = new std::string(
            (std::filesystem::temp_directory_path() / ("hue3-fuzz-" + std::to_string(getpid()))).string());
        std::filesystem::create_directories(*d);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(WorkDir(), ignored);
        });
        return d;
    }();
    return *dir;
}

// Writes the input under name in WorkDir and returns its path.
inline std::string WriteInput(const uint8_t* data, std::size_t size, const std::string& name) {
    const std::string path = WorkDir() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

} // namespace fuzz
