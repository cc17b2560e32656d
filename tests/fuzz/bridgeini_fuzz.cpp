// SPDX-License-Identifier: Apache-2.0
// The bridge's configuration file, whatever it holds: it is taken or refused with "FILE:LINE:
// reason", and what is taken is a bridge that can start: a way out, sensors named as topics allow,
// each Modbus unit one sensor's.
#include "bridge/bridgeconfig.h"
#include "fuzzinput.h"

#include <QCoreApplication>

#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string file = fuzz::WriteInput(data, size, "bridge.ini");
    BridgeConfig config;
    std::string error;
    if (!LoadBridgeConfig(file, config, error)) {
        if (error.rfind(file + ":", 0) != 0 || error.size() <= file.size() + 1) std::abort();
        return 0;
    }
    if (!config.hasMqtt && !config.hasModbus) std::abort();
    if (config.sensors.empty()) std::abort();
    std::set<int> units;
    for (const SensorConfig& s : config.sensors) {
        if (s.name.empty()) std::abort();
        for (const unsigned char c : s.name)
            if (!std::isalnum(c) && c != '-' && c != '_') std::abort();
        if (config.hasModbus && (s.unit < 1 || s.unit > 247 || !units.insert(s.unit).second)) std::abort();
        if (s.publish == SensorConfig::Publish::Rate && !(s.rate > 0)) std::abort();
    }
    return 0;
}
