// SPDX-License-Identifier: Apache-2.0
// The bridge's configuration: one INI file with an [mqtt] section (and a [sparkplug] section on its
// broker), a [modbus] section or both, one [sensor NAME] section per sensor and, for engineering ports,
// an [engineering] section if need be, what the plant may change ([access]), its recipes ([recipes]),
// the audit trail ([audit]), the folder of data storage ([storage]) and an optional [http] section,
// each section read by its own handler. A bad file is refused with its line and the reason.
#pragma once

#include "bridge/accessconfig.h"
#include "bridge/auditconfig.h"
#include "bridge/engineeringconfig.h"
#include "bridge/httpconfig.h"
#include "bridge/modbusconfig.h"
#include "bridge/mqttconfig.h"
#include "bridge/recipes.h"
#include "bridge/sparkplugconfig.h"
#include "bridge/storageconfig.h"
#include "link/sensorconfig.h"

#include <string>
#include <vector>

struct BridgeConfig {
    bool hasMqtt = false;
    bool hasModbus = false;
    bool hasSparkplug = false;
    MqttConfig mqtt;
    ModbusConfig modbus;
    SparkplugConfig sparkplug;
    EngineeringConfig engineering;
    HttpConfig http; // off unless it has a port
    AccessConfig access;
    RecipesConfig recipes;
    AuditConfig audit;
    StorageConfig storage;
    std::vector<SensorConfig> sensors;
};

// Parses text as read from fileName (used in messages, and as the base of relative paths). False
// with "FILE:LINE: reason" (or "FILE: reason") in error. Reads the password file when one is named.
bool ParseBridgeConfig(const std::string& text, const std::string& fileName, BridgeConfig& out,
                       std::string& error);
bool LoadBridgeConfig(const std::string& fileName, BridgeConfig& out, std::string& error);
