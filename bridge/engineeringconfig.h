// SPDX-License-Identifier: Apache-2.0
// The engineering ports: [engineering] says where they listen, and a sensor that has one says its
// port by "engineering = PORT" in its own section. Off unless a sensor names a port: the port can
// change a sensor.
#pragma once

#include "bridge/modbusconfig.h"
#include "link/inireader.h"
#include "link/sensorconfig.h"

#include <memory>
#include <string>
#include <vector>

struct EngineeringConfig {
    // Loopback unless the configuration says otherwise on purpose.
    std::string listen = "127.0.0.1";
};

std::unique_ptr<IniSection> EngineeringSectionHandler(EngineeringConfig& out);

// Every engineering port is one sensor's and not the Modbus server's (modbus: nullptr without it).
bool CheckEngineeringPorts(const std::vector<SensorConfig>& sensors, const ModbusConfig* modbus,
                           IniError& error);
