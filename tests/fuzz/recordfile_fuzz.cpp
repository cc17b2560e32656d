// SPDX-License-Identifier: Apache-2.0
// The record file reader on arbitrary bytes, as REPLAY and EXPORT CSV read it: the export and the
// parse agree on every file (the same lines taken, the same line refused), a refused file leaves no
// CSV, and what a message quotes from the file is short and free of control characters.
#include "fuzzinput.h"
#include "scope/recorder/recordcsv.h"
#include "scope/recorder/recordexport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::string ReadBack(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool Printable(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string input = fuzz::WriteInput(data, size, "record.dat");
    const std::string csvPath = fuzz::WorkDir() + "/record.csv";
    std::error_code ignored;
    std::filesystem::remove(csvPath, ignored);

    const auto parsed = recordfile::ParseRecordText(std::string(reinterpret_cast<const char*>(data), size));
    std::string warning;
    const std::string error = recordfile::ExportCsv(input, csvPath, warning);
    if (parsed.ok() != error.empty()) std::abort(); // the two readers disagree
    if (!Printable(parsed.error) || parsed.error.size() > 300 || !Printable(error) || !Printable(warning))
        std::abort(); // a message carries raw or unbounded bytes of the file
    if (!parsed.ok()) {
        if (std::filesystem::exists(csvPath)) std::abort(); // a refused file left a CSV
        return 0;
    }
    if (ReadBack(csvPath) != recordfile::CsvText(parsed.records)) std::abort();
    if (parsed.warning.empty() != warning.empty()) std::abort();
    return 0;
}
