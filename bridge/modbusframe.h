// SPDX-License-Identifier: Apache-2.0
// Modbus TCP requests cut from a client's byte stream by the MBAP header's length, and the answers
// the bridge gives them. No Qt and no sockets: the server feeds it what each read brought.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class ModbusFramer {
public:
    static constexpr std::size_t kMbap = 6;     // transaction, protocol, length (of what follows)
    static constexpr std::size_t kMaxAdu = 260; // that, the unit and a PDU of at most 253 bytes

    // Hands each whole request in DATA (the one held from before completed first) to onRequest and
    // keeps the tail for the next read. False when the bytes cannot be Modbus TCP (a protocol other
    // than 0, a length no request has): nothing after them can be framed, the client is to go.
    template <class OnRequest> bool feed(std::span<const uint8_t> data, OnRequest&& onRequest);

    // Part of a request is held.
    bool partial() const { return held_ > 0; }

private:
    // The whole length of the request whose MBAP header is at HEAD, 0 when it is not one.
    static std::size_t RequestLength(const uint8_t* head);
    // Moves up to WANT - held_ bytes from the front of DATA into the buffer; true once it holds WANT.
    bool topUp(std::span<const uint8_t>& data, std::size_t want);

    std::array<uint8_t, kMaxAdu> buffer_{};
    std::size_t held_ = 0;
};

// A unit as the server sees it: not configured, its sensor not online and the unit to answer 0x0B
// then, or there to be read.
enum class ModbusUnitState { Absent, Offline, Ready };

// What the answers are made of, by unit id.
struct ModbusUnits {
    // Fills the register block (kModbusRegisters) of a unit that is not Absent.
    std::function<ModbusUnitState(int unit, uint16_t* block)> registers;
    // The sensor's version text, as long as the sensor gave it.
    std::function<std::string(int unit)> version;
    // The recipe registers (kModbusRecipeRegisters) of a unit that is not Absent; none: all 0.
    std::function<void(int unit, uint16_t* recipe)> recipe;
    // A write of VALUE to the recipe request register from the client at PEER: 0 when it was taken,
    // or the exception it gets. None: no write is taken.
    std::function<uint8_t(int unit, uint16_t value, const std::string& peer)> writeRecipe;
};

// Appends the answer to REQUEST (a whole one, as the framer gives it) from the client at PEER to OUT:
// the registers read (the block or the recipe registers, not across both), the device
// identification, a write of the recipe request register as writeRecipe takes or refuses it, or the
// exception it gets: 0A for a unit that is not configured (whatever the function), 01 for every
// other function than 03, 04, 06, 16 and 2B/0E (there are no coils, and a code that is no function
// at all is answered the same) and for a write of any register but the recipe registers, 02 for a
// write of the recipe registers that only hold what the bridge says, 03 for a request whose count or
// length is wrong, 02 for a register that is not there, 0B for a read of a unit whose sensor is not
// online when it is to say so.
void AnswerRequest(std::span<const uint8_t> request, const ModbusUnits& units, std::vector<uint8_t>& out,
                   const std::string& peer = {});

template <class OnRequest> bool ModbusFramer::feed(std::span<const uint8_t> data, OnRequest&& onRequest) {
    if (held_ > 0) {
        if (!topUp(data, kMbap)) return true;
        const std::size_t length = RequestLength(buffer_.data());
        if (length == 0) return false;
        if (!topUp(data, length)) return true;
        held_ = 0;
        onRequest(std::span<const uint8_t>(buffer_.data(), length));
    }
    // The usual case: whole requests straight from the read, no copy.
    while (data.size() >= kMbap) {
        const std::size_t length = RequestLength(data.data());
        if (length == 0) return false;
        if (data.size() < length) break;
        onRequest(data.first(length));
        data = data.subspan(length);
    }
    topUp(data, kMaxAdu);
    return true;
}
