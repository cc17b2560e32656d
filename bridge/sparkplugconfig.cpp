// SPDX-License-Identifier: Apache-2.0
#include "bridge/sparkplugconfig.h"

#include "bridge/mqttconfig.h"

namespace {

// Writes straight into the caller's config, which must outlive it; keys accepted before a refused
// one stay stored.
class Section : public IniSection {
public:
    Section(SparkplugConfig& out, int line) : s_(out) { s_.line = line; }

    bool key(const std::string& key, const std::string& value, int, std::string& reason) override {
        if (key == "group" || key == "node") {
            // An empty reason means that the id is good. The value is stored only after that test,
            // so a refused one leaves the field as it was.
            reason = SparkplugIdProblem(key, value);
            if (!reason.empty()) return false;
            (key == "group" ? s_.group : s_.node) = value;
        } else if (key == "client_id") {
            reason = MqttTextProblem("client_id", value);
            if (!reason.empty()) return false;
            s_.clientId = value;
        } else if (key == "json") {
            if (value != "on" && value != "off") {
                reason = "json must be on or off";
                return false;
            }
            s_.json = value == "on";
        } else {
            reason = "unknown key '" + key + "' in [sparkplug]";
            return false;
        }
        return true;
    }

    bool end(int& line, std::string& reason) override {
        // Only the group is required here: node and client_id may be left out. line is set just
        // for the error, to the section's header.
        if (!s_.group.empty()) return true;
        line = s_.line;
        reason = "[sparkplug] needs a group";
        return false;
    }

private:
    SparkplugConfig& s_;
};

} // namespace

std::unique_ptr<IniSection> SparkplugSectionHandler(SparkplugConfig& out, int line) {
    return std::make_unique<Section>(out, line);
}

// Returns the first problem found: plant/a is refused for its '/' before MqttTextProblem sees it.
std::string SparkplugIdProblem(const std::string& what, const std::string& id) {
    if (id.empty()) return what + " must not be empty";
    // An id is one level of the topic: a host cannot subscribe to it if it holds a wildcard or a level.
    if (id.find_first_of("/+#") != std::string::npos) return what + " must not hold '/', '+' or '#'";
    return MqttTextProblem(what, id);
}
