// SPDX-License-Identifier: Apache-2.0
// The registers of a unit, one row per value: the table the bridge fills each unit's block from and
// the README's register table is written from (a test holds the two together).
#pragma once

#include <array>
#include <cstdint>

struct BridgeSensor;

// What a row holds, and so how it is filled.
enum class ModbusSource {
    State,     // the sensor's state as a number
    Seconds,   // counted when the block is read
    Count,     // frames read, 32 bits
    Frame,     // the last frame's fields, by the frame table's register numbers
    Calcmode,  // of the parameter set
    Version,   // the sensor's version text
    Heartbeat, // the bridge's, counted when the block is read
};

struct ModbusRegisterRow {
    int first;
    int count;
    const char* value; // the README's words for it
    ModbusSource source;
};

inline constexpr std::array kModbusRegisterMap = {
    ModbusRegisterRow{
        0, 1,
        "state: 0 connecting, 1 online, 2 no answer, 3 closed, 4 engineering (online, a client on "
        "its engineering port)",
        ModbusSource::State},
    ModbusRegisterRow{1, 1, "seconds since the last frame (65535 at most, and before the first)",
                      ModbusSource::Seconds},
    ModbusRegisterRow{2, 2, "frames read since the start, 32 bits, high word first (the MQTT `seq`)",
                      ModbusSource::Count},
    ModbusRegisterRow{4, 3, "red, green, blue", ModbusSource::Frame},
    ModbusRegisterRow{7, 3, "x, y, int (s, i, M in the s/i mode)", ModbusSource::Frame},
    ModbusRegisterRow{10, 1, "C-No", ModbusSource::Frame},
    ModbusRegisterRow{11, 1, "group", ModbusSource::Frame},
    ModbusRegisterRow{12, 1, "temperature", ModbusSource::Frame},
    ModbusRegisterRow{13, 1, "calcmode: 0 xy, 1 si", ModbusSource::Calcmode},
    ModbusRegisterRow{14, 23,
                      "the sensor's version text (its first 46 characters), two a register, the first in "
                      "the high byte; 0 after its end, and all 0 before the sensor first answered",
                      ModbusSource::Version},
    ModbusRegisterRow{37, 1,
                      "heartbeat: the bridge counts it up once a second (after 65535 comes 0), the same in "
                      "every unit; it stands still when the bridge hangs",
                      ModbusSource::Heartbeat},
};

// One block per unit, from address 0.
inline constexpr int kModbusRegisters = kModbusRegisterMap.back().first + kModbusRegisterMap.back().count;

// The recipe handshake of a unit, holding registers apart from the block so that the block can grow
// without moving them: a PLC writes the first and polls the status.
enum class RecipeRegister { Request, InForce, Status, Error };

struct ModbusRecipeRow {
    int address;
    const char* value; // the README's words for it
    RecipeRegister what;
};

inline constexpr std::array kModbusRecipeMap = {
    ModbusRecipeRow{100, "write N (1-65535) to load recipe N, the file N.dat of the recipe folder; reads 0",
                    RecipeRegister::Request},
    ModbusRecipeRow{
        101,
        "the recipe in force: 0 none, or the set changed since (by anyone; a recipe that failed before "
        "anything was sent leaves it)",
        RecipeRegister::InForce},
    ModbusRecipeRow{102, "status: 0 idle, 1 busy, 2 done, 3 failed", RecipeRegister::Status},
    ModbusRecipeRow{103, "error code of the last recipe (0 none; the table below)", RecipeRegister::Error},
};

inline constexpr int kModbusRecipeFirst = kModbusRecipeMap.front().address;
inline constexpr int kModbusRecipeRegisters = static_cast<int>(kModbusRecipeMap.size());

// What register 102 says.
enum class RecipeStatus : uint16_t { Idle = 0, Busy = 1, Done = 2, Failed = 3 };

// The (first) row of SOURCE.
constexpr ModbusRegisterRow RowOf(ModbusSource source) {
    for (const ModbusRegisterRow& r : kModbusRegisterMap)
        if (r.source == source) return r;
    return {-1, 0, "", source};
}

// Fills the block of S from the rows (all but those counted when read).
void FillRegisters(const BridgeSensor& s, uint16_t* block);
