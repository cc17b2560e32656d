// SPDX-License-Identifier: Apache-2.0
// The exception codes the bridge's Modbus answers carry.
#pragma once

#include <cstdint>

namespace ModbusException {
constexpr uint8_t IllegalFunction = 0x01, IllegalAddress = 0x02, IllegalValue = 0x03;
// A write that came while the last one is still being carried out.
constexpr uint8_t ServerBusy = 0x06;
// A gateway's: no path to the unit, and a unit whose device did not answer.
constexpr uint8_t GatewayPathUnavailable = 0x0A, GatewayTargetFailed = 0x0B;
} // namespace ModbusException
