// SPDX-License-Identifier: Apache-2.0
// A device command (DCMD) to a sensor as the parameter words it writes to the sensor's RAM.
#pragma once

#include "bridge/paramsrequest.h"
#include "bridge/sparkplugpayload.h"
#include "link/imagewords.h"

#include <cstddef>
#include <string>
#include <vector>

// Each metric a parameter word of sensor index (by its name in the device's birth under naming, or by
// its alias), a whole number in the word's range, each word once. False with the reason otherwise:
// the command is refused before anything is sent.
bool DeviceCommandWords(const std::vector<SparkplugCommandMetric>& metrics, std::size_t index,
                        RowNaming naming, std::vector<WordValue>& out, std::string& error);
