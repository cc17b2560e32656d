// SPDX-License-Identifier: Apache-2.0
// What the HTTP endpoint tells of a running bridge, as plain functions of its sensors and outputs:
// its health, every sensor's state and last frame, and the counters in Prometheus's text format.
#pragma once

#include "bridge/bridgeoutput.h"
#include "bridge/bridgesensor.h"

#include <QByteArray>

#include <memory>
#include <string>
#include <vector>

using BridgeSensors = std::vector<std::unique_ptr<BridgeSensor>>;
using BridgeOutputs = std::vector<std::unique_ptr<BridgeOutput>>;

// Healthy when every output works and at least one sensor is online; else why not in reason.
bool BridgeHealthy(const BridgeSensors& sensors, const BridgeOutputs& outputs, std::string& reason);
QByteArray HealthJson(const BridgeSensors& sensors, const BridgeOutputs& outputs);

// rates: frames per second of each sensor, by index.
QByteArray SensorsJson(const BridgeSensors& sensors, const std::vector<double>& rates);

std::string MetricsText(const BridgeSensors& sensors, const BridgeOutputs& outputs);
