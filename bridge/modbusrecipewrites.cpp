// SPDX-License-Identifier: Apache-2.0
#include "bridge/modbusrecipewrites.h"

#include "bridge/modbusexception.h"

// Decides on a recipe write on the server's thread and leaves the work to the sensors' loop.
// take() answers at once; run_ and refused_ are reached through queued calls to this object, so
// they run on the thread it lives in. A 0 means only that the write was taken: the outcome enters
// the table later, when run_'s callback calls endRecipe.
ModbusRecipeWrites::ModbusRecipeWrites(AccessConfig access, ModbusRegisterTable& table,
                                       std::map<int, std::size_t> units, Run run, Refused refused)
    : access_(std::move(access)), table_(table), units_(std::move(units)), run_(std::move(run)),
      refused_(std::move(refused)) {}

uint8_t ModbusRecipeWrites::take(int unit, uint16_t value, const std::string& peer) {
    const auto sensor = units_.find(unit);
    if (sensor == units_.end()) return ModbusException::GatewayPathUnavailable;
    const std::string by = "modbus " + peer;
    const int recipe = value;
    // Refused before anything else, and told: a client that may not write learns nothing more, and
    // the plant sees who tried.
    if (!access_.modbusWrite || !access_.modbusWriteAllowed(peer)) {
        const std::string why = access_.modbusWrite ? "address " + peer + " is not in modbus_write_from"
                                                    : "modbus writes are off (modbus = read)";
        QMetaObject::invokeMethod(
            this, [this, s = sensor->second, recipe, by, why] { refused_(s, recipe, by, why); },
            Qt::QueuedConnection);
        return ModbusException::IllegalFunction;
    }
    if (recipe == 0) return ModbusException::IllegalValue;
    // Comes last of the checks: a refusal after it would leave the unit busy, with no endRecipe to
    // follow.
    if (!table_.startRecipe(unit)) return ModbusException::ServerBusy;
    QMetaObject::invokeMethod(
        this,
        [this, unit, s = sensor->second, recipe, by] {
            run_(s, recipe, by, [this, unit, recipe](RecipeError e) {
                table_.endRecipe(unit, static_cast<uint16_t>(recipe),
                                 e == RecipeError::None ? RecipeStatus::Done : RecipeStatus::Failed,
                                 static_cast<uint16_t>(e));
            });
        },
        Qt::QueuedConnection);
    return 0;
}
