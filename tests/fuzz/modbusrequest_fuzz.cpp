// SPDX-License-Identifier: Apache-2.0
// The bridge's Modbus request path on any bytes from a client, cut into any reads: the framer hands
// on exactly the requests that the MBAP lengths mark, in order, and gives up where the bytes cannot
// be Modbus TCP; every request gets one answer that names its transaction and unit, with a length
// that is the answer's own, its registers, the device identification or an exception a client knows.
#include "bridge/modbusframe.h"
#include "bridge/modbusregistermap.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// The requests in STREAM as the MBAP lengths cut it; false where a header is none.
bool Requests(const std::vector<uint8_t>& stream, std::vector<std::vector<uint8_t>>& out) {
    std::size_t at = 0;
    while (stream.size() - at >= ModbusFramer::kMbap) {
        const std::size_t length = ModbusFramer::kMbap + Word(&stream[at + 4]);
        if (Word(&stream[at + 2]) != 0 || length < 8 || length > ModbusFramer::kMaxAdu) return false;
        if (stream.size() - at < length) break;
        out.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                         stream.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return true;
}

void CheckAnswer(const std::vector<uint8_t>& request, const std::vector<uint8_t>& answer) {
    if (answer.size() < 9 || answer.size() > ModbusFramer::kMaxAdu) std::abort();
    if (std::memcmp(answer.data(), request.data(), 4) != 0 || answer[6] != request[6]) std::abort();
    if (Word(&answer[4]) != answer.size() - ModbusFramer::kMbap) std::abort();
    const uint8_t function = request[7];
    if (answer[7] == (function | 0x80)) {
        const uint8_t code = answer[8];
        if (answer.size() != 9 || ((code < 1 || code > 3) && code != 0x0A && code != 0x0B)) std::abort();
        return;
    }
    // Device identification: the request's MEI type and read code, then the objects, each as long as
    // it says, as many as counted.
    if (function == 0x2B) {
        if (answer.size() < 14 || answer[8] != 0x0E || answer[9] != request[9]) std::abort();
        std::size_t at = 14, objects = 0;
        while (at + 2 <= answer.size() && at + 2 + answer[at + 1] <= answer.size()) {
            at += 2 + answer[at + 1];
            ++objects;
        }
        if (at != answer.size() || objects != answer[13]) std::abort();
        return;
    }
    // Registers: only for a read of holding or input registers, as many as asked.
    if ((function != 0x03 && function != 0x04) || answer[7] != function) std::abort();
    if (answer[8] != 2 * Word(&request[10]) || answer.size() != 9u + answer[8]) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Units 1 to 4 are there, each block its unit's number in every register; unit 4 answers 0x0B.
    const ModbusUnits units{[](int unit, uint16_t* block) {
                                if (unit < 1 || unit > 4) return ModbusUnitState::Absent;
                                for (int i = 0; i < kModbusRegisters; ++i)
                                    block[i] = static_cast<uint16_t>(unit);
                                return unit == 4 ? ModbusUnitState::Offline : ModbusUnitState::Ready;
                            },
                            [](int unit) { return std::string(static_cast<std::size_t>(unit) * 20, 'v'); },
                            {},
                            {}};
    ModbusFramer framer;
    std::vector<uint8_t> stream;
    std::vector<std::vector<uint8_t>> handed;
    bool framing = true;
    // Reads: a length byte and that many bytes.
    for (std::size_t at = 0; at < size && framing;) {
        const std::size_t n = std::min<std::size_t>(data[at], size - at - 1);
        ++at;
        const std::span<const uint8_t> read(data + at, n);
        stream.insert(stream.end(), read.begin(), read.end());
        at += n;
        framing = framer.feed(read, [&](std::span<const uint8_t> request) {
            handed.emplace_back(request.begin(), request.end());
            std::vector<uint8_t> answer;
            AnswerRequest(request, units, answer);
            CheckAnswer(handed.back(), answer);
        });
    }
    std::vector<std::vector<uint8_t>> expected;
    const bool sound = Requests(stream, expected);
    // Given up exactly where the bytes cannot be framed; the requests before that all handed on.
    if (framing != sound || handed != expected) std::abort();
    return 0;
}
