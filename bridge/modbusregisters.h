// The register blocks the Modbus server answers from: written by the bridge's loop on each sensor's
// news, read by the server's thread. One lock, held for a copy of one block, so a block is never
// seen half-updated; the seconds since the last frame are counted when the block is read.
#pragma once

#include "bridge/modbusframe.h"

#include <QElapsedTimer>

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

class ModbusRegisterTable {
public:
    static constexpr int kSeconds = 1; // the register counted when read

    // A unit the server answers for (before the server starts).
    void define(int unit);
    // The block of UNIT as it is now; SINCEFRAME: the clock of its last frame, none before one.
    void set(int unit, const uint16_t* block, std::optional<QElapsedTimer> sinceFrame);
    // The block of UNIT for an answer; false when there is no such unit.
    bool fill(int unit, uint16_t* block) const;

private:
    struct Unit {
        bool defined = false;
        std::array<uint16_t, kModbusRegisters> block{};
        std::optional<QElapsedTimer> sinceFrame;
    };

    mutable std::mutex mutex_;
    std::array<Unit, 256> units_{}; // a unit is one byte
};
