// SPDX-License-Identifier: Apache-2.0
#include "bridge/modbusframe.h"

#include "bridge/modbusdeviceid.h"
#include "bridge/modbusexception.h"
#include "bridge/modbusregistermap.h"

namespace {

using namespace ModbusException;

// Answers one whole Modbus TCP request by appending to the caller's vector, and holds the framer's
// length check and buffering. AnswerRequest looks up the unit first, then goes by function: device
// identification, writes through AnswerWrite, or reads from local copies of the registers. Offsets
// count from the start of the request: unit at 6, function at 7, data from 8. The framer passes on
// nothing shorter than 8 bytes, so unit and function are read without a check.
constexpr uint8_t kReadHolding = 0x03, kReadInput = 0x04, kWriteSingle = 0x06, kWriteMultiple = 0x10,
                  kEncapsulatedInterface = 0x2B;
// 125 registers are 250 bytes; with function and byte count the PDU is 252, within the 253
// allowed.
constexpr int kMaxReadCount = 125;  // what one answer can carry
// 123 registers are 246 bytes; function, address, count and byte count add 6, again 252.
constexpr int kMaxWriteCount = 123; // what one request can carry

// Modbus sends the high byte first: 0x01 0x2C is 300.
uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

void PutWord(std::vector<uint8_t>& out, uint16_t w) {
    out.push_back(static_cast<uint8_t>(w >> 8));
    out.push_back(static_cast<uint8_t>(w));
}

// The request's transaction and unit, and the length of the PDU that follows.
void Header(std::span<const uint8_t> request, std::size_t pdu, std::vector<uint8_t>& out) {
    out.insert(out.end(), request.begin(), request.begin() + 4);
    // The length field counts the unit as well: an exception's PDU of 2 gives 3.
    PutWord(out, static_cast<uint16_t>(pdu + 1));
    out.push_back(request[6]);
}

void Exception(std::span<const uint8_t> request, uint8_t code, std::vector<uint8_t>& out) {
    Header(request, 2, out);
    // The high bit marks an exception: a failed 0x03 is answered as 0x83.
    out.push_back(request[7] | 0x80);
    out.push_back(code);
}

// A write of 06 or 16: the recipe request register alone is written, and what becomes of it is
// writeRecipe's to say.
void AnswerWrite(std::span<const uint8_t> request, const ModbusUnits& units, const std::string& peer,
                 std::vector<uint8_t>& out) {
    const bool single = request[7] == kWriteSingle;
    // Must come before the two words at 8 and 10 are read, as the framer lets shorter requests
    // through.
    if (request.size() < 12) return Exception(request, IllegalValue, out);
    const int address = Word(&request[8]);
    const int count = single ? 1 : Word(&request[10]);
    // Two registers need 13 + 4 = 17 bytes and a byte count of 4. The size is compared before byte
    // 12 is read, since a 12-byte request has none.
    if (!single && (count < 1 || count > kMaxWriteCount || request.size() != 13u + 2u * count ||
                    request[12] != 2 * count))
        return Exception(request, IllegalValue, out);
    if (single && request.size() != 12) return Exception(request, IllegalValue, out);
    const int recipeEnd = kModbusRecipeFirst + kModbusRecipeRegisters;
    // With the recipe registers at 100-103, a write of 98-99 touches none of them and gets 01; one
    // of 99-100 overlaps them and gets 02 below.
    if (address + count <= kModbusRecipeFirst || address >= recipeEnd)
        return Exception(request, IllegalFunction, out);
    if (address != kModbusRecipeFirst || count != 1 || !units.writeRecipe)
        return Exception(request, IllegalAddress, out);
    // Function 16 has its count at 10 and the byte count at 12, so its value starts at 13.
    const uint16_t value = Word(&request[single ? 10 : 13]);
    if (const uint8_t code = units.writeRecipe(request[6], value, peer); code != 0)
        return Exception(request, code, out);
    // Both answers repeat the request's address and its value or count.
    Header(request, 5, out);
    out.insert(out.end(), request.begin() + 7, request.begin() + 12);
}

} // namespace

// The length counts from the unit on, so 2 to 254 is allowed: a read request says 6 and is 12
// bytes in all.
std::size_t ModbusFramer::RequestLength(const uint8_t* head) {
    const uint16_t protocol = Word(head + 2);
    const uint16_t length = Word(head + 4); // the unit and the PDU
    if (protocol != 0 || length < 2 || length > kMaxAdu - kMbap) return 0;
    return kMbap + length;
}

// Advances data past what it took, so the caller goes on with the rest: with 4 held, 6 wanted and
// 10 given, it takes 2 and leaves 8. want must not exceed the buffer's size.
bool ModbusFramer::topUp(std::span<const uint8_t>& data, std::size_t want) {
    const std::size_t n = std::min(want > held_ ? want - held_ : 0, data.size());
    std::copy_n(data.begin(), n, buffer_.begin() + held_);
    held_ += n;
    data = data.subspan(n);
    return held_ >= want;
}

void AnswerRequest(std::span<const uint8_t> request, const ModbusUnits& units, std::vector<uint8_t>& out,
                   const std::string& peer) {
    const uint8_t function = request[7];
    uint16_t block[kModbusRegisters] = {};
    const ModbusUnitState unit = units.registers(request[6], block);
    if (unit == ModbusUnitState::Absent) return Exception(request, GatewayPathUnavailable, out);
    if (function == kEncapsulatedInterface && request.size() > 8 && request[8] == kReadDeviceIdentification) {
        const std::size_t start = out.size();
        // The length is not known until the objects are appended, so 0 stands here and is
        // overwritten below.
        Header(request, 0, out);
        const uint8_t code = AnswerDeviceIdentification(request.subspan(7), units.version(request[6]), out);
        if (code == 0) {
            const std::size_t length = out.size() - start - ModbusFramer::kMbap;
            out[start + 4] = static_cast<uint8_t>(length >> 8);
            out[start + 5] = static_cast<uint8_t>(length);
            return;
        }
        // Takes back the header already written, or the exception would follow a stray one.
        out.resize(start);
        return Exception(request, code, out);
    }
    if (function == kWriteSingle || function == kWriteMultiple) return AnswerWrite(request, units, peer, out);
    if (function != kReadHolding && function != kReadInput) return Exception(request, IllegalFunction, out);
    if (request.size() != 12) return Exception(request, IllegalValue, out);
    const int address = Word(&request[8]);
    const int count = Word(&request[10]);
    if (count < 1 || count > kMaxReadCount) return Exception(request, IllegalValue, out);
    uint16_t recipe[kModbusRecipeRegisters] = {};
    const uint16_t* from = nullptr;
    if (address + count <= kModbusRegisters) {
        from = block + address;
    } else if (address >= kModbusRecipeFirst &&
               address + count <= kModbusRecipeFirst + kModbusRecipeRegisters) {
        if (units.recipe) units.recipe(request[6], recipe);
        from = recipe + (address - kModbusRecipeFirst);
    } else {
        return Exception(request, IllegalAddress, out);
    }
    // Checked after count and address, so a wrong read gets its own exception even while the
    // sensor is offline. Identification and writes have returned by now and do not depend on this
    // state.
    if (unit == ModbusUnitState::Offline) return Exception(request, GatewayTargetFailed, out);
    Header(request, 2 + 2 * count, out);
    out.push_back(function);
    out.push_back(static_cast<uint8_t>(2 * count));
    for (int i = 0; i < count; ++i)
        PutWord(out, from[i]);
}
