// SPDX-License-Identifier: Apache-2.0
// Read device identification (function 2B, MEI type 0E): the bridge names itself as a gateway
// does (vendor, product code, revision; product and model name), and each unit adds its sensor's
// version text as a private object.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

constexpr uint8_t kReadDeviceIdentification = 0x0E; // the MEI type
constexpr uint8_t kSensorVersionObject = 0x80;      // the first private object

// PDU: the request's from its function code on. Appends the answer's PDU to OUT and gives 0, or
// gives the exception code and appends nothing.
uint8_t AnswerDeviceIdentification(std::span<const uint8_t> pdu, const std::string& sensorVersion,
                                   std::vector<uint8_t>& out);
