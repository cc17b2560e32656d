// SPDX-License-Identifier: Apache-2.0
// The Modbus output: each sensor's register block, written into the table as its news come, answered
// from there by the server on a thread of its own. In the sensors' loop every request would cost a
// wake-up that polls each sensor's socket; on its own thread the server polls only its clients, and
// a client can never hold up a sensor.
#pragma once

#include "bridge/bridgeoutput.h"
#include "bridge/modbusrecipewrites.h"
#include "bridge/modbusregisters.h"
#include "bridge/modbusserver.h"

#include <QThread>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

class ModbusOutput : public BridgeOutput {
public:
    // RECIPES: who may write the recipe registers, and what carries a recipe out.
    struct Recipes {
        AccessConfig access;
        ModbusRecipeWrites::Run run;
        ModbusRecipeWrites::Refused refused;
    };

    ModbusOutput(const ModbusConfig& config, const std::vector<std::unique_ptr<BridgeSensor>>& sensors,
                 Recipes recipes);
    ~ModbusOutput() override;

    bool start(std::string& error) override;
    void stateChanged(const BridgeSensor& s) override;
    void frame(const BridgeSensor& s, const DataWords&) override { update(s); }
    void params(const BridgeSensor& s, const ImageWords&) override { update(s); }
    const char* name() const override { return "modbus"; }
    std::string down() const override;
    void metrics(PromText& out) const override;
    void changeReported(const BridgeSensor& s, const ChangeReport& report) override;

private:
    // Writes the block of S into the table, when S is the sensor its unit answers for.
    void update(const BridgeSensor& s);
    static std::map<int, std::size_t> UnitsOf(const std::vector<std::unique_ptr<BridgeSensor>>& sensors);

    const std::vector<std::unique_ptr<BridgeSensor>>& sensors_;
    ModbusRegisterTable table_;
    ModbusRecipeWrites recipes_;
    std::vector<bool> answers_; // by sensor: the first of its unit
    ModbusServer* server_;      // lives on thread_, goes with it
    bool listening_ = false;
    QThread thread_;
    QTimer heartbeat_; // in the sensors' loop: a loop that hangs stops it
};
