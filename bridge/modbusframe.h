// Modbus TCP requests cut from a client's byte stream by the MBAP header's length, and the answers
// the bridge gives them. No Qt and no sockets: the server feeds it what each read brought.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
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

// Fills the register block of a unit; false when there is no such unit.
using ModbusFill = std::function<bool(int unit, uint16_t* block)>;
constexpr int kModbusRegisters = 14; // one block per unit, from address 0

// Appends the answer to REQUEST (a whole one, as the framer gives it) to OUT: the registers read, or
// the exception it gets: 01 for every function but 03 and 04 (nothing here can be written, there are
// no coils, and a code that is no function at all is answered the same), 03 for a read whose count
// or length is wrong, 02 for a unit or a register that is not there.
void AnswerRequest(std::span<const uint8_t> request, const ModbusFill& fill, std::vector<uint8_t>& out);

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
