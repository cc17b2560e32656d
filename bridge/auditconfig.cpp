// SPDX-License-Identifier: Apache-2.0
#include "bridge/auditconfig.h"

#include "bridge/configpath.h"

namespace {

// Takes the single key "file" and puts the resolved path straight into the caller's AuditConfig,
// which must outlive the handler. The config file's path is held as a copy, because key() needs it
// later to resolve the value.
class Section : public IniSection {
public:
    Section(AuditConfig& out, const std::string& configFile) : a_(out), file_(configFile) {}

    bool key(const std::string& key, const std::string& value, int, std::string& reason) override {
        if (key != "file") {
            reason = "unknown key '" + key + "' in [audit]";
            return false;
        }
        a_.file = ResolveBesideConfig(value, file_);
        return true;
    }

    bool end(int&, std::string&) override { return true; }

private:
    AuditConfig& a_;
    std::string file_;
};

} // namespace

std::unique_ptr<IniSection> AuditSectionHandler(AuditConfig& out, const std::string& configFile) {
    return std::make_unique<Section>(out, configFile);
}
