// SPDX-License-Identifier: Apache-2.0
#include "bridge/httpconfig.h"

#include <QHostAddress>

namespace {

// Fills an HttpConfig from the section's keys one at a time, checking each value before it is
// stored; a refused key returns false with its reason.
class Section : public IniSection {
public:
    explicit Section(HttpConfig& out) : h_(out) {}

    bool key(const std::string& key, const std::string& value, int, std::string& reason) override {
        if (key == "listen") {
            if (QHostAddress a; !a.setAddress(QString::fromStdString(value))) {
                reason = "listen must be an IP address (0.0.0.0 or :: for every one)";
                return false;
            }
            h_.listen = value;
        } else if (key == "port") {
            // The range starts at 1, so a written port of 0 is refused; leaving the key out keeps
            // the default 0.
            if (!ParseInt(value, 1, 65535, h_.port)) {
                reason = "port must be 1-65535";
                return false;
            }
        } else {
            reason = "unknown key '" + key + "' in [http]";
            return false;
        }
        return true;
    }

    bool end(int&, std::string&) override { return true; }

private:
    HttpConfig& h_;
};

} // namespace

std::unique_ptr<IniSection> HttpSectionHandler(HttpConfig& out) {
    return std::make_unique<Section>(out);
}
