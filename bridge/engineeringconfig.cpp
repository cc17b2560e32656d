// SPDX-License-Identifier: Apache-2.0
#include "bridge/engineeringconfig.h"

#include <arpa/inet.h>

#include <map>

namespace {

// Reads the [engineering] section and checks the ports that the sensors name. The section handler
// writes a valid address straight into the configuration, so the default stays when the key is
// missing. CheckEngineeringPorts needs the complete sensor list and therefore runs after all
// sections are read.
class Section : public IniSection {
public:
    explicit Section(EngineeringConfig& out) : e_(out) {}

    bool key(const std::string& key, const std::string& value, int, std::string& reason) override {
        if (key != "listen") {
            reason = "unknown key '" + key + "' in [engineering]";
            return false;
        }
        in_addr a4{};
        in6_addr a6{};
        // inet_pton returns 1 only for a literal address, so a host name such as "localhost" is
        // refused. The parsed forms are dropped; the text itself is kept.
        if (inet_pton(AF_INET, value.c_str(), &a4) != 1 && inet_pton(AF_INET6, value.c_str(), &a6) != 1) {
            reason = "listen must be an IP address (127.0.0.1 unless another is meant)";
            return false;
        }
        e_.listen = value;
        return true;
    }

    // No key is required, so an empty section is valid.
    bool end(int&, std::string&) override { return true; }

private:
    EngineeringConfig& e_;
};

} // namespace

std::unique_ptr<IniSection> EngineeringSectionHandler(EngineeringConfig& out) {
    return std::make_unique<Section>(out);
}

bool CheckEngineeringPorts(const std::vector<SensorConfig>& sensors, const ModbusConfig* modbus,
                           IniError& error) {
    std::map<int, const SensorConfig*> ports;
    for (const SensorConfig& s : sensors) {
        // Port 0 means no engineering port; without this skip, two such sensors would collide on
        // key 0.
        if (!s.engineeringPort) continue;
        if (modbus && modbus->port == s.engineeringPort) {
            error = {s.engineeringLine,
                     "engineering port " + std::to_string(s.engineeringPort) + " is the Modbus server's"};
            return false;
        }
        // emplace keeps the first holder: if a and b both name port 5020, the error has b's line
        // and a's name. The pointers stay valid because sensors does not change during the loop.
        const auto [other, fresh] = ports.emplace(s.engineeringPort, &s);
        if (!fresh) {
            error = {s.engineeringLine, "engineering port " + std::to_string(s.engineeringPort) +
                                            " is also sensor " + other->second->name + "'s"};
            return false;
        }
    }
    return true;
}
