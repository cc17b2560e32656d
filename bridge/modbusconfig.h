// SPDX-License-Identifier: Apache-2.0
// The [modbus] section: where the Modbus TCP server listens and how many clients it takes.
#pragma once

#include "link/inireader.h"

#include <memory>
#include <string>

struct ModbusConfig {
    std::string listen = "127.0.0.1";
    int port = 502;
    int maxClients = 8;
};

std::unique_ptr<IniSection> ModbusSectionHandler(ModbusConfig& out);
