// The Modbus output: each sensor's register block filled from its state at the moment a client asks.
#pragma once

#include "bridge/bridgeoutput.h"
#include "bridge/modbusserver.h"

#include <memory>
#include <vector>

class ModbusOutput : public BridgeOutput {
public:
    ModbusOutput(const ModbusConfig& config, const std::vector<std::unique_ptr<BridgeSensor>>& sensors);

    bool start(std::string& error) override { return server_.start(error); }
    // The block is read when asked for: nothing to do as the news come.
    void stateChanged(const BridgeSensor&) override {}
    void frame(const BridgeSensor&, const DataWords&) override {}
    void params(const BridgeSensor&, const ImageWords&) override {}

private:
    bool fillRegisters(int unit, uint16_t* block) const;

    const std::vector<std::unique_ptr<BridgeSensor>>& sensors_;
    ModbusServer server_;
};
