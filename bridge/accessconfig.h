// SPDX-License-Identifier: Apache-2.0
// [access]: what the plant may change through the bridge. Every way of writing is off until it is
// configured: MQTT and Modbus read only, the EEPROM never written (it wears), and Modbus writes, which
// carry no login, taken only from the client addresses listed.
#pragma once

#include "link/inireader.h"

#include <memory>
#include <string>
#include <vector>

struct AccessConfig {
    bool mqttWrite = false;   // mqtt = read|write
    bool modbusWrite = false; // modbus = read|write
    bool store = false;       // store = no|yes
    // modbus_write_from = ADDRESS ...: numeric IPv4 or IPv6 addresses.
    std::vector<std::string> modbusWriteFrom{"127.0.0.1"};

    // Why a write over MQTT (the JSON commands or Sparkplug B) is refused; empty when it is allowed.
    std::string mqttDenied(bool storing) const;
    // Whether a Modbus client at host (as the server sees it) may write.
    bool modbusWriteAllowed(const std::string& host) const;
};

std::unique_ptr<IniSection> AccessSectionHandler(AccessConfig& out);
