// SPDX-License-Identifier: Apache-2.0
#include "bridge/modbusdeviceid.h"

#include "bridge/modbusexception.h"

#include <algorithm>

namespace {

// Read codes: the three stream accesses, each taking the objects of its category and those below,
// and one object by its id.
constexpr uint8_t kBasic = 1, kRegular = 2, kExtended = 3, kIndividual = 4;
// Basic, regular and extended objects, by stream and by one object.
constexpr uint8_t kConformity = 0x83;
// What an answer's PDU may hold, and its head (function, MEI type, code, conformity, more follows,
// next object, number of objects).
constexpr std::size_t kMaxPdu = 253, kHead = 7;

struct Object {
    uint8_t id;
    std::string value;
};

std::vector<Object> Objects(const std::string& sensorVersion) {
    return {
        {0x00, "Hue3 PC software developers"}, // vendor name
        {0x01, "hue3-bridge"},                 // product code
        {0x02, HUE3_VERSION},                  // major and minor revision
        {0x04, "Hue3 sensor bridge"},          // product name
        {0x05, "Modbus TCP gateway"},          // model name
        {kSensorVersionObject, sensorVersion},
    };
}

// The highest object id a read code reaches.
uint8_t LastOf(uint8_t code) {
    return code == kBasic ? 0x02 : code == kRegular ? 0x7F : 0xFF;
}

} // namespace

uint8_t AnswerDeviceIdentification(std::span<const uint8_t> pdu, const std::string& sensorVersion,
                                   std::vector<uint8_t>& out) {
    if (pdu.size() != 4) return ModbusException::IllegalValue;
    const uint8_t code = pdu[2];
    uint8_t first = pdu[3];
    if (code < kBasic || code > kIndividual) return ModbusException::IllegalValue;
    const std::vector<Object> objects = Objects(sensorVersion.substr(0, kMaxPdu - kHead - 2));
    const auto known = [&](uint8_t id) {
        return std::any_of(objects.begin(), objects.end(), [&](const Object& o) { return o.id == id; });
    };
    if (code == kIndividual && !known(first)) return ModbusException::IllegalAddress;
    // A stream from an object the code does not reach, or that is not there, starts at the beginning.
    if (code != kIndividual && (first > LastOf(code) || !known(first))) first = 0;
    const std::size_t start = out.size();
    out.insert(out.end(), {pdu[0], pdu[1], code, kConformity, 0x00, 0x00, 0x00});
    uint8_t count = 0;
    for (const Object& o : objects) {
        if (o.id < first || (code == kIndividual && o.id != first) || o.id > LastOf(code)) continue;
        if (out.size() - start + 2 + o.value.size() > kMaxPdu) {
            out[start + 4] = 0xFF; // more follows, from this object
            out[start + 5] = o.id;
            break;
        }
        out.push_back(o.id);
        out.push_back(static_cast<uint8_t>(o.value.size()));
        out.insert(out.end(), o.value.begin(), o.value.end());
        ++count;
    }
    out[start + 6] = count;
    return 0;
}
