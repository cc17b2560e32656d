// SPDX-License-Identifier: Apache-2.0
#include "bridge/configpath.h"

#include <filesystem>

// Returns an absolute path unchanged and joins a relative one to configFile's folder: "a.txt" with
// "/etc/b/c.ini" gives "/etc/b/a.txt".
std::string ResolveBesideConfig(const std::string& path, const std::string& configFile) {
    std::filesystem::path p(path);
    if (p.is_absolute()) return path;
    return (std::filesystem::path(configFile).parent_path() / p).string();
}
