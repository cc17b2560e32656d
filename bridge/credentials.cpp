// SPDX-License-Identifier: Apache-2.0
#include "bridge/credentials.h"

#include <cstdlib>
#include <filesystem>

// Only the last part of the configured path counts: "/etc/x/pw" is looked up as "pw" in systemd's
// folder, and a path ending in "/" gives empty. The error_code makes a failed check empty too,
// instead of throwing.
std::string CredentialFile(const std::string& configuredPath) {
    const char* dir = std::getenv("CREDENTIALS_DIRECTORY");
    if (!dir || !*dir) return {};
    const std::filesystem::path name = std::filesystem::path(configuredPath).filename();
    if (name.empty()) return {};
    const std::filesystem::path path = std::filesystem::path(dir) / name;
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) ? path.string() : std::string();
}
