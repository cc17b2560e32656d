/*
 * Keeps a list of address texts, newest first, and stores it as fixed-width lines. Load gives the
 * caller a list of its own, Update changes that list in memory, and Save writes it out whole. The
 * functions share no state, so an update outlives the run only once Save has written it.
 */
#include "common/addresshistory.h"

#include "rte/core/fileutil.h"

#include <algorithm>
#include <fstream>

namespace addresshistory {

std::vector<std::string> Load(const std::string& path) {
    std::vector<std::string> entries;
    std::ifstream in(path, std::ios::binary);
    if (!in) return entries;
    in.seekg(0, std::ios::end);
    const auto size = static_cast<long long>(in.tellg());
    in.seekg(0);
    // Whole lines only: the division drops a remainder shorter than one line.
    const long long lines = size / static_cast<long long>(kFieldBytes + 1);

    std::string line;
    for (long long i = 0; i < lines && std::getline(in, line); ++i) {
        if (line.size() > kFieldBytes) line.resize(kFieldBytes);
        // The length 2 is needed because the literal begins with a zero byte and would otherwise
        // give an empty string.
        const auto end = line.find_first_of(std::string("\0\r", 2));
        if (end != std::string::npos) line.resize(end);
        if (!line.empty()) entries.push_back(line);
    }
    return entries;
}

void Update(std::vector<std::string>& entries, const std::string& text) {
    entries.erase(std::remove(entries.begin(), entries.end(), text), entries.end());
    entries.insert(entries.begin(), text);
    if (entries.size() > kMaxEntries) entries.resize(kMaxEntries);
}

bool Save(const std::string& path, const std::vector<std::string>& entries) {
    std::string text;
    for (const auto& entry : entries) {
        if (entry.size() >= kFieldBytes) continue;
        std::string field(kFieldBytes, '\0');
        std::copy(entry.begin(), entry.end(), field.begin());
        text += field;
        text += "\r\n";
    }
    return ReplaceFile(path, text).empty();
}

} // namespace addresshistory
