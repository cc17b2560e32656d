// SPDX-License-Identifier: Apache-2.0
#include "bridge/accessconfig.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

// The address in one spelling, so that "::1" and "0:0::1" are one client; empty when it is none.
std::string Canonical(const std::string& text) {
    // Tries IPv4 first, then IPv6, and prints the parsed bytes back, so two texts of one address
    // give equal strings. Host names are not looked up and count as no address.
    in_addr a4{};
    in6_addr a6{};
    char out[INET6_ADDRSTRLEN] = {};
    if (inet_pton(AF_INET, text.c_str(), &a4) == 1) return inet_ntop(AF_INET, &a4, out, sizeof out);
    if (inet_pton(AF_INET6, text.c_str(), &a6) != 1) return {};
    // An IPv4 client on a dual-stack socket shows as ::ffff:a.b.c.d.
    if (IN6_IS_ADDR_V4MAPPED(&a6)) {
        std::memcpy(&a4, a6.s6_addr + 12, 4);
        return inet_ntop(AF_INET, &a4, out, sizeof out);
    }
    return inet_ntop(AF_INET6, &a6, out, sizeof out);
}

// The match is exact, case included. On any other value out keeps what it had and reason names the
// two accepted words.
bool Choice(const std::string& key, const std::string& value, const char* no, const char* yes, bool& out,
            std::string& reason) {
    if (value != no && value != yes) {
        reason = key + " must be " + no + " or " + yes;
        return false;
    }
    out = value == yes;
    return true;
}

// Writes through to the caller's AccessConfig, which must outlive this handler.
class Section : public IniSection {
public:
    explicit Section(AccessConfig& out) : a_(out) {}

    bool key(const std::string& key, const std::string& value, int, std::string& reason) override {
        if (key == "mqtt") return Choice(key, value, "read", "write", a_.mqttWrite, reason);
        if (key == "modbus") return Choice(key, value, "read", "write", a_.modbusWrite, reason);
        if (key == "store") return Choice(key, value, "no", "yes", a_.store, reason);
        if (key == "modbus_write_from") {
            std::istringstream in(value);
            // Gathered apart, so that one bad word leaves the previous list as it was.
            std::vector<std::string> hosts;
            for (std::string word; in >> word;) {
                const std::string host = Canonical(word);
                if (host.empty()) {
                    reason = "modbus_write_from: '" + word + "' is no IP address";
                    return false;
                }
                hosts.push_back(host);
            }
            a_.modbusWriteFrom = hosts;
            return true;
        }
        reason = "unknown key '" + key + "' in [access]";
        return false;
    }

    bool end(int&, std::string&) override { return true; }

private:
    AccessConfig& a_;
};

} // namespace

std::string AccessConfig::mqttDenied(bool storing) const {
    if (!mqttWrite) return "MQTT writes are off: [access] mqtt = write allows them";
    if (storing && !store) return "storing in the EEPROM is off: [access] store = yes allows it";
    return {};
}

// Judges the address alone; modbusWrite is not consulted here. Plain string comparison is enough
// because key() stores its entries in the same canonical spelling, and a host that is no address
// is refused.
bool AccessConfig::modbusWriteAllowed(const std::string& host) const {
    const std::string h = Canonical(host);
    return !h.empty() &&
           std::find(modbusWriteFrom.begin(), modbusWriteFrom.end(), h) != modbusWriteFrom.end();
}

std::unique_ptr<IniSection> AccessSectionHandler(AccessConfig& out) {
    return std::make_unique<Section>(out);
}
