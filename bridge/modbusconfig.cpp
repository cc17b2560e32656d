// SPDX-License-Identifier: Apache-2.0
#include "bridge/modbusconfig.h"

#include <arpa/inet.h>

namespace {

// Checks the keys of the [modbus] section one at a time and writes each good value straight into
// the caller's ModbusConfig, so a key that is not given keeps its default. A bad value or an
// unknown key gives false with the reason.
class Section : public IniSection {
public:
    explicit Section(ModbusConfig& out) : m_(out) {}

    bool key(const std::string& key, const std::string& value, int, std::string& reason) override {
        if (key == "listen") {
            // libmodbus listens on an IPv4 address only.
            in_addr a{};
            if (inet_pton(AF_INET, value.c_str(), &a) != 1) {
                reason = "listen must be an IPv4 address (0.0.0.0 for every one)";
                return false;
            }
            m_.listen = value;
        } else if (key == "port") {
            if (!ParseInt(value, 1, 65535, m_.port)) {
                reason = "port must be 1-65535";
                return false;
            }
        } else if (key == "max_clients") {
            if (!ParseInt(value, 1, 1000, m_.maxClients)) {
                reason = "max_clients must be 1-1000";
                return false;
            }
        } else {
            reason = "unknown key '" + key + "' in [modbus]";
            return false;
        }
        return true;
    }

    // Nothing to check at the end: no key is required, as each field has a default.
    bool end(int&, std::string&) override { return true; }

private:
    ModbusConfig& m_;
};

} // namespace

// The handler keeps a reference to out, which must outlive it.
std::unique_ptr<IniSection> ModbusSectionHandler(ModbusConfig& out) {
    return std::make_unique<Section>(out);
}
