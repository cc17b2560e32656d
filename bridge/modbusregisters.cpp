// SPDX-License-Identifier: Apache-2.0
#include "bridge/modbusregisters.h"

#include <algorithm>

namespace {

// Keeps the last block, version text and recipe registers of each unit number and hands out copies
// under mutex_. Writers index units_ with at(), which throws for a number outside 0 to 255, and do
// not ask whether the unit is defined; readers go through find, so a unit stays absent to them
// until define has run. find and recipeRegister take no lock themselves: the caller must already
// hold it.
constexpr int kSeconds = RowOf(ModbusSource::Seconds).first;
constexpr int kHeartbeat = RowOf(ModbusSource::Heartbeat).first;
// The state register's values of a sensor that answers: online, and online with an engineering client.
constexpr int kOnline = 1, kEngineering = 4;

} // namespace

void ModbusRegisterTable::define(int unit, bool offlineException) {
    std::lock_guard lock(mutex_);
    Unit& u = units_.at(static_cast<std::size_t>(unit));
    u.defined = true;
    u.offlineException = offlineException;
}

void ModbusRegisterTable::set(int unit, const uint16_t* block, std::optional<QElapsedTimer> sinceFrame) {
    std::lock_guard lock(mutex_);
    Unit& u = units_.at(static_cast<std::size_t>(unit));
    std::copy_n(block, kModbusRegisters, u.block.begin());
    u.sinceFrame = sinceFrame;
}

void ModbusRegisterTable::setVersion(int unit, const std::string& version) {
    std::lock_guard lock(mutex_);
    units_.at(static_cast<std::size_t>(unit)).version = version;
}

void ModbusRegisterTable::beat() {
    std::lock_guard lock(mutex_);
    ++heartbeat_;
}

uint16_t& ModbusRegisterTable::recipeRegister(int unit, RecipeRegister r) {
    // The enumerator is the index, so the order of RecipeRegister must match the rows of
    // kModbusRecipeMap.
    return units_.at(static_cast<std::size_t>(unit)).recipe.at(static_cast<std::size_t>(r));
}

bool ModbusRegisterTable::startRecipe(int unit) {
    std::lock_guard lock(mutex_);
    uint16_t& status = recipeRegister(unit, RecipeRegister::Status);
    // Test and change happen under one lock, so of two callers at once only one gets true.
    if (status == static_cast<uint16_t>(RecipeStatus::Busy)) return false;
    status = static_cast<uint16_t>(RecipeStatus::Busy);
    recipeRegister(unit, RecipeRegister::Error) = 0;
    return true;
}

void ModbusRegisterTable::endRecipe(int unit, uint16_t recipe, RecipeStatus status, uint16_t error) {
    std::lock_guard lock(mutex_);
    if (status == RecipeStatus::Done) recipeRegister(unit, RecipeRegister::InForce) = recipe;
    recipeRegister(unit, RecipeRegister::Status) = static_cast<uint16_t>(status);
    recipeRegister(unit, RecipeRegister::Error) = error;
}

void ModbusRegisterTable::recipeOutOfForce(int unit) {
    std::lock_guard lock(mutex_);
    recipeRegister(unit, RecipeRegister::InForce) = 0;
}

void ModbusRegisterTable::fillRecipe(int unit, uint16_t* recipe) const {
    std::lock_guard lock(mutex_);
    // For a unit not defined the caller's buffer stays as it was, and nothing tells the caller.
    if (const Unit* u = find(unit)) std::copy(u->recipe.begin(), u->recipe.end(), recipe);
}

const ModbusRegisterTable::Unit* ModbusRegisterTable::find(int unit) const {
    if (unit < 0 || unit >= static_cast<int>(units_.size())) return nullptr;
    const Unit& u = units_[static_cast<std::size_t>(unit)];
    return u.defined ? &u : nullptr;
}

ModbusUnitState ModbusRegisterTable::fill(int unit, uint16_t* block) const {
    std::lock_guard lock(mutex_);
    const Unit* u = find(unit);
    if (!u) return ModbusUnitState::Absent;
    std::copy(u->block.begin(), u->block.end(), block);
    // Whole seconds, rounded down: 2999 ms gives 2. The limit comes before the cast, as 65536 s
    // would otherwise wrap to 0 and look like a fresh frame.
    block[kSeconds] = u->sinceFrame
                          ? static_cast<uint16_t>(std::min<qint64>(u->sinceFrame->elapsed() / 1000, 65535))
                          : 65535;
    block[kHeartbeat] = heartbeat_;
    const uint16_t state = u->block[RowOf(ModbusSource::State).first];
    const bool online = state == kOnline || state == kEngineering;
    // The block has been copied out even when the answer is Offline; only Absent leaves it
    // untouched.
    return u->offlineException && !online ? ModbusUnitState::Offline : ModbusUnitState::Ready;
}

std::string ModbusRegisterTable::version(int unit) const {
    std::lock_guard lock(mutex_);
    const Unit* u = find(unit);
    return u ? u->version : std::string();
}
