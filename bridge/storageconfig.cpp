// SPDX-License-Identifier: Apache-2.0
#include "bridge/storageconfig.h"

#include "bridge/configpath.h"

#include <filesystem>

namespace {

// Reads the [storage] section into a StorageConfig. key() accepts only folder, which it resolves
// and checks before storing, and end() refuses a section that set none. StorageSectionHandler()
// notes the section's line and makes the handler, which writes to the caller's object and so must
// not outlive it.
class Section : public IniSection {
public:
    Section(StorageConfig& out, const std::string& configFile) : s_(out), file_(configFile) {}

    bool key(const std::string& key, const std::string& value, int, std::string& reason) override {
        if (key != "folder") {
            reason = "unknown key '" + key + "' in [storage]";
            return false;
        }
        const std::string folder = ResolveBesideConfig(value, file_);
        // Checked now, not at the first upload: a folder that is not there would lose every set.
        if (value.empty() || !std::filesystem::is_directory(folder)) {
            reason = "folder: no such folder " + folder;
            return false;
        }
        s_.folder = folder;
        return true;
    }

    // line is changed only on failure, so that the message points at the section's own line.
    bool end(int& line, std::string& reason) override {
        if (!s_.folder.empty()) return true;
        line = s_.line;
        reason = "[storage] needs folder = DIR";
        return false;
    }

private:
    StorageConfig& s_;
    std::string file_;
};

} // namespace

std::unique_ptr<IniSection> StorageSectionHandler(StorageConfig& out, int line,
                                                  const std::string& configFile) {
    out.line = line;
    return std::make_unique<Section>(out, configFile);
}
