// SPDX-License-Identifier: Apache-2.0
// The direction of the includes between the rooms of the source tree, read from the sources
// themselves: a room includes only the rooms below it, and no two modules (a header and its source)
// include each other, however long the way round.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Room {
    std::string path;                // folder below the source root
    std::vector<std::string> mayUse; // folders its files may include from (its own among them)
};

// Longest path first where one room sits inside another.
const std::vector<Room> kRooms = {
    {"rte/core", {"rte/core"}},
    {"rte", {"rte"}},
    {"link", {"link", "rte/core"}},
    {"sim", {"sim", "link"}},
    {"common/core", {"common/core", "link", "rte/core"}},
    {"common", {"common", "link", "rte"}},
    {"scope", {"scope", "common", "link", "rte"}},
    {"calib", {"calib", "common", "link", "rte"}},
    {"ctl", {"ctl", "link", "rte/core"}},
    {"bridge", {"bridge", "link", "rte/core"}},
};

bool Inside(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

const Room* RoomOf(const std::string& path) {
    const Room* best = nullptr;
    for (const Room& room : kRooms)
        if (Inside(path, room.path) && (!best || room.path.size() > best->path.size())) best = &room;
    return best;
}

struct Include {
    std::string file; // relative to the source root
    int line;
    std::string target;
};

// Every quoted include of every source file in a room.
std::vector<Include> ReadIncludes() {
    const fs::path root = HUE3_SOURCE_DIR;
    static const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
    std::vector<Include> includes;
    for (const Room& room : kRooms) {
        if (!fs::exists(root / room.path)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / room.path)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            const std::string file = fs::relative(entry.path(), root).generic_string();
            if (RoomOf(file) != &room) continue; // a room inside this one reads its own files
            std::ifstream in(entry.path());
            std::string text;
            for (int n = 1; std::getline(in, text); ++n) {
                std::smatch m;
                if (std::regex_search(text, m, include)) includes.push_back({file, n, m[1]});
            }
        }
    }
    return includes;
}

std::string Module(const std::string& path) {
    return fs::path(path).replace_extension().generic_string();
}

} // namespace

TEST(LayeringTest, everyIncludePointsToItsOwnRoomOrOneBelow) {
    std::vector<std::string> upward;
    for (const Include& inc : ReadIncludes()) {
        const Room* room = RoomOf(inc.file);
        const bool allowed = std::any_of(room->mayUse.begin(), room->mayUse.end(),
                                         [&](const std::string& f) { return Inside(inc.target, f); });
        // Whatever is not in a room of ours (a generated header, a form's class) is not checked.
        if (!allowed && RoomOf(inc.target))
            upward.push_back(inc.file + ":" + std::to_string(inc.line) + ": " + inc.target + " (" +
                             room->path + " may not use it)");
    }
    std::string list;
    for (const std::string& u : upward)
        list += "\n  " + u;
    EXPECT_TRUE(upward.empty()) << "includes that point up or sideways:" << list;
}

TEST(LayeringTest, noTwoModulesIncludeEachOther) {
    std::map<std::string, std::set<std::string>> uses;
    for (const Include& inc : ReadIncludes()) {
        const std::string from = Module(inc.file);
        const std::string to = Module(inc.target);
        if (from != to && RoomOf(inc.target)) uses[from].insert(to);
    }
    // Strongly connected components (Tarjan): every one with more than one module is a cycle.
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::vector<std::string>> cycles;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        for (const std::string& w : uses[v]) {
            if (!index.count(w)) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (onStack.count(w)) {
                low[v] = std::min(low[v], index[w]);
            }
        }
        if (low[v] != index[v]) return;
        std::vector<std::string> component;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            component.push_back(w);
        } while (w != v);
        if (component.size() > 1) cycles.push_back(component);
    };
    std::vector<std::string> modules;
    for (const auto& [m, _] : uses)
        modules.push_back(m);
    for (const std::string& m : modules)
        if (!index.count(m)) visit(m);
    std::string list;
    for (auto& c : cycles) {
        std::sort(c.begin(), c.end());
        list += "\n ";
        for (const std::string& m : c)
            list += " " + m;
    }
    EXPECT_TRUE(cycles.empty()) << "modules that include each other:" << list;
}
