// SPDX-License-Identifier: Apache-2.0
#include "bridge/modbusregistermap.h"

#include "bridge/bridgesensor.h"

namespace {

// Turns what a sensor's link reports into the register block of its unit. FillRegisters walks
// kModbusRegisterMap and picks the value by the row's source. It does not clear the block first:
// the seconds and the heartbeat are left to ModbusRegisterTable::fill, and without a latest frame
// the frame registers keep what the caller had there.
constexpr int kVersionChars = 2 * RowOf(ModbusSource::Version).count;

uint16_t StateNumber(const std::string& state) {
    return state == "online"        ? 1
           : state == "no answer"   ? 2
           : state == "closed"      ? 3
           : state == "engineering" ? 4
                                    : 0;
}

// Zero bytes follow the end of the text, so a shorter one wipes a longer: "1.2" gives 0x312E,
// 0x3200, then zeros.
void FillVersion(const std::string& text, uint16_t* at) {
    for (int i = 0; i < kVersionChars; i += 2) {
        const auto c = [&](int k) {
            return k < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[static_cast<std::size_t>(k)])
                                                     : uint8_t{0};
        };
        at[i / 2] = static_cast<uint16_t>(c(i) << 8 | c(i + 1));
    }
}

} // namespace

void FillRegisters(const BridgeSensor& s, uint16_t* block) {
    const SensorLink& l = *s.link;
    for (const ModbusRegisterRow& r : kModbusRegisterMap) {
        uint16_t* at = block + r.first;
        switch (r.source) {
        case ModbusSource::State:
            *at = StateNumber(l.state());
            break;
        case ModbusSource::Count:
            at[0] = static_cast<uint16_t>(s.seq >> 16);
            at[1] = static_cast<uint16_t>(s.seq);
            break;
        case ModbusSource::Frame:
            // FrameRegisters gets the whole block, so one call at the first Frame row stands for
            // all of them.
            if (r.first == RowOf(ModbusSource::Frame).first && s.latest) FrameRegisters(*s.latest, block);
            break;
        case ModbusSource::Calcmode:
            *at = l.si() ? 1 : 0;
            break;
        case ModbusSource::Version:
            FillVersion(l.version(), at);
            break;
        case ModbusSource::Seconds:
        case ModbusSource::Heartbeat:
            break;
        }
    }
}
