// SPDX-License-Identifier: Apache-2.0
// Recipe writes from Modbus clients: taken or refused on the server's thread (who may write, a write
// while the last is busy), carried out in the sensors' loop. Modbus has no login, so the client's
// address is all that says who wrote.
#pragma once

#include "bridge/accessconfig.h"
#include "bridge/modbusregisters.h"
#include "bridge/recipeerrors.h"

#include <QObject>

#include <cstddef>
#include <functional>
#include <map>
#include <string>

class ModbusRecipeWrites : public QObject {
    Q_OBJECT
public:
    // Carries out recipe RECIPE on SENSOR for BY, in the sensors' loop; DONE once it is in force or
    // failed.
    using Run = std::function<void(std::size_t sensor, int recipe, const std::string& by,
                                   std::function<void(RecipeError)> done)>;
    // A write that access refused, for the event and the audit trail.
    using Refused =
        std::function<void(std::size_t sensor, int recipe, const std::string& by, const std::string& why)>;

    // UNITS: each unit's sensor. Lives in the sensors' loop.
    // ACCESS: who may write (nobody unless modbus = write, then the addresses of modbus_write_from).
    ModbusRecipeWrites(AccessConfig access, ModbusRegisterTable& table, std::map<int, std::size_t> units,
                       Run run, Refused refused);

    // On the server's thread: a write of VALUE to UNIT's request register from PEER. 0 when taken
    // (the status is busy from now on), or the exception: illegal function for a client that may not
    // write, illegal data value for recipe 0 (101's "none"), server busy while the last recipe runs.
    uint8_t take(int unit, uint16_t value, const std::string& peer);

    // The set of the sensor of UNIT changed other than by its recipe.
    void changedOutside(int unit) { table_.recipeOutOfForce(unit); }

private:
    const AccessConfig access_;
    ModbusRegisterTable& table_;
    const std::map<int, std::size_t> units_;
    Run run_;
    Refused refused_;
};
