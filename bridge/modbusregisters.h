// SPDX-License-Identifier: Apache-2.0
// The register blocks the Modbus server answers from: written by the bridge's loop on each sensor's
// news, read by the server's thread. One lock, held for a copy of one block, so a block is never
// seen half-updated; the seconds since the last frame and the heartbeat are filled in when a block
// is read.
#pragma once

#include "bridge/modbusframe.h"
#include "bridge/modbusregistermap.h"

#include <QElapsedTimer>

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class ModbusRegisterTable {
public:
    // A unit the server answers for (before the server starts); OFFLINEEXCEPTION: it answers a read
    // with exception 0x0B while its sensor is not online.
    void define(int unit, bool offlineException);
    // The block of UNIT as it is now; SINCEFRAME: the clock of its last frame, none before one.
    void set(int unit, const uint16_t* block, std::optional<QElapsedTimer> sinceFrame);
    // The sensor's version text, whole (its registers hold the start of it).
    void setVersion(int unit, const std::string& version);
    // The heartbeat goes one up.
    void beat();

    // A recipe write was taken: the status is busy from now on, so that a PLC polling right after its
    // write reads busy. False, and nothing changed, while the last one is still busy.
    bool startRecipe(int unit);
    // The recipe ended: done, and RECIPE in force now; or failed with ERROR, the one in force as it
    // was (a failure that reached the sensor was reported as a change and put it out of force).
    void endRecipe(int unit, uint16_t recipe, RecipeStatus status, uint16_t error);
    // The parameter set changed other than by the recipe: no recipe is in force.
    void recipeOutOfForce(int unit);
    // The recipe registers of UNIT.
    void fillRecipe(int unit, uint16_t* recipe) const;

    // The block of UNIT for an answer, and how the unit answers.
    ModbusUnitState fill(int unit, uint16_t* block) const;
    std::string version(int unit) const;

private:
    struct Unit {
        bool defined = false;
        bool offlineException = false;
        std::array<uint16_t, kModbusRegisters> block{};
        std::array<uint16_t, kModbusRecipeRegisters> recipe{};
        std::optional<QElapsedTimer> sinceFrame;
        std::string version;
    };

    const Unit* find(int unit) const;
    uint16_t& recipeRegister(int unit, RecipeRegister r);

    mutable std::mutex mutex_;
    std::array<Unit, 256> units_{}; // a unit is one byte
    uint16_t heartbeat_ = 0;
};
