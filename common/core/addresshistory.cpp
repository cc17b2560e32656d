// SPDX-License-Identifier: Apache-2.0
#include "common/core/addresshistory.h"

#include "rte/core/fileutil.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace addresshistory {

std::vector<std::string> Load(const std::string& path) {
    std::vector<std::string> entries;
    long long size = 0;
    // A result of 0 covers a missing file, which is an ordinary start with an empty history.
    if (GetFileInfo(path, size) == 0) return entries;
    std::ifstream in(path, std::ios::binary);
    if (!in) return entries;
    // The lines the file's size allows (the count the history has always used), but never more than
    // the list holds, and never more bytes than that many lines can sensibly take.
    const long long lines =
        std::min(size / static_cast<long long>(kFieldBytes + 1), static_cast<long long>(kMaxEntries));
    std::string text;
    text.resize(static_cast<std::size_t>(std::min(size, static_cast<long long>(kMaxReadBytes))));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Cuts the buffer to what was really read, so a short read leaves no zero bytes that would
    // pass for text.
    text.resize(static_cast<std::size_t>(in.gcount()));

    std::istringstream read(text);
    std::string line;
    // i counts lines read, not entries kept, so an empty line uses up one of the ten.
    for (long long i = 0; i < lines && std::getline(read, line); ++i) {
        if (line.size() > kFieldBytes) line.resize(kFieldBytes);
        const auto end = line.find_first_of(std::string("\0\r", 2));
        if (end != std::string::npos) line.resize(end);
        if (!line.empty()) entries.push_back(line);
    }
    return entries;
}

void Update(std::vector<std::string>& entries, const std::string& text) {
    // remove moves the kept entries forward and erase drops the tail. text must not refer to an
    // element of entries, since these move while it is being compared.
    entries.erase(std::remove(entries.begin(), entries.end(), text), entries.end());
    entries.insert(entries.begin(), text);
    if (entries.size() > kMaxEntries) entries.resize(kMaxEntries);
}

bool Save(const std::string& path, const std::vector<std::string>& entries) {
    std::string text;
    for (const auto& entry : entries) {
        // The limit leaves at least one zero byte in each field, which marks the end of the text.
        if (entry.size() >= kFieldBytes) continue;
        std::string field(kFieldBytes, '\0');
        std::copy(entry.begin(), entry.end(), field.begin());
        text += field;
        text += "\r\n";
    }
    // ReplaceFile answers with a text, and an empty one means success.
    return ReplaceFile(path, text).empty();
}

} // namespace addresshistory
