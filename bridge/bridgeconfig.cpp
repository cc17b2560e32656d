// SPDX-License-Identifier: Apache-2.0
#include "bridge/bridgeconfig.h"

#include "rte/core/fileutil.h"

#include <QSysInfo>

#include <filesystem>
#include <map>

namespace {

// Far more than a line of sensors needs; a file past it is not a configuration.
constexpr std::size_t kMaxConfigBytes = 1 << 20;

// What holds across the sections: a way out, a sensor, and units that are each one sensor's.
bool CheckWhole(BridgeConfig& out, int lines, IniError& error) {
    if (!out.hasMqtt && !out.hasModbus) {
        error = {lines, "no [mqtt] or [modbus] section"};
        return false;
    }
    if (out.hasSparkplug && !out.hasMqtt) {
        error = {out.sparkplug.line, "[sparkplug] needs an [mqtt] section: its broker"};
        return false;
    }
    if (out.sensors.empty()) {
        error = {lines, "no [sensor NAME] section"};
        return false;
    }
    std::map<int, std::string> units;
    std::map<std::string, int> names; // "[sensor a]" and "[sensor  a]" are two headers, one topic
    for (std::size_t i = 0; i < out.sensors.size(); ++i) {
        SensorConfig& s = out.sensors[i];
        if (const auto [first, fresh] = names.emplace(s.name, s.line); !fresh) {
            error = {s.line,
                     "sensor " + s.name + " is also the sensor of line " + std::to_string(first->second)};
            return false;
        }
        if (!s.unitLine) {
            s.unit = static_cast<int>(i) + 1;
            if (s.unit > 247 && out.hasModbus) {
                error = {s.line, "sensor " + s.name + " is past unit 247: give it unit = N"};
                return false;
            }
        }
        if (s.storage != SensorConfig::Storage::Off && out.storage.folder.empty()) {
            error = {s.storageLine,
                     "sensor " + s.name + ": storage needs a [storage] section with folder = DIR"};
            return false;
        }
        if (!out.hasModbus) continue;
        const auto [other, fresh] = units.emplace(s.unit, s.name);
        if (!fresh) {
            error = {s.unitLine ? s.unitLine : s.line,
                     "unit " + std::to_string(s.unit) + " is also sensor " + other->second + "'s"};
            return false;
        }
    }
    return CheckEngineeringPorts(out.sensors, out.hasModbus ? &out.modbus : nullptr, error);
}

} // namespace

bool ParseBridgeConfig(const std::string& text, const std::string& fileName, BridgeConfig& out,
                       std::string& error) {
    out = BridgeConfig{};
    const IniOpen open = [&](const std::string& name, int line,
                             std::string& reason) -> std::unique_ptr<IniSection> {
        if (name == "mqtt") {
            out.hasMqtt = true;
            return MqttSectionHandler(out.mqtt, fileName);
        }
        if (name == "modbus") {
            out.hasModbus = true;
            return ModbusSectionHandler(out.modbus);
        }
        if (name == "sparkplug") {
            out.hasSparkplug = true;
            return SparkplugSectionHandler(out.sparkplug, line);
        }
        if (name == "engineering") return EngineeringSectionHandler(out.engineering);
        if (name == "http") return HttpSectionHandler(out.http);
        if (name == "access") return AccessSectionHandler(out.access);
        if (name == "recipes") return RecipesSectionHandler(out.recipes, fileName);
        if (name == "audit") return AuditSectionHandler(out.audit, fileName);
        if (name == "storage") return StorageSectionHandler(out.storage, line, fileName);
        if (IsSensorHeader(name)) return SensorSectionHandler(name, line, out.sensors, reason);
        reason = "unknown section [" + name + "]";
        return nullptr;
    };
    int lines = 0;
    IniError e;
    if (!ReadIni(text, open, lines, e) || !CheckWhole(out, lines, e)) {
        error = fileName + ":" + std::to_string(e.line) + ": " + e.reason;
        return false;
    }
    // One id per bridge: the broker drops the older of two connections with one id, so two bridges of
    // one host (line3.ini, line4.ini) would knock each other off for good.
    if (out.mqtt.clientId.empty())
        out.mqtt.clientId = "hue3-bridge-" + QSysInfo::machineHostName().toStdString() + "-" +
                            std::filesystem::path(fileName).stem().string();
    if (out.hasSparkplug) {
        if (out.sparkplug.node.empty()) out.sparkplug.node = QSysInfo::machineHostName().toStdString();
        // A connection of its own (its will is the node's death): an id of its own beside the JSON one.
        if (out.sparkplug.clientId.empty()) out.sparkplug.clientId = out.mqtt.clientId + "-sparkplug";
    }
    return true;
}

bool LoadBridgeConfig(const std::string& fileName, BridgeConfig& out, std::string& error) {
    std::string text;
    error = ReadInputFile(fileName, kMaxConfigBytes, text);
    return error.empty() && ParseBridgeConfig(text, fileName, out, error);
}
