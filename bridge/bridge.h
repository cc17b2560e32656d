// SPDX-License-Identifier: Apache-2.0
// The bridge: every configured sensor on its own link, all in one event loop, each sensor's news
// handed to every output (MQTT, Modbus TCP) in the order they happen; a sensor with an engineering
// port reached through it as well; the HTTP endpoint reads them.
#pragma once

#include "bridge/audittrail.h"
#include "bridge/bridgeconfig.h"
#include "bridge/bridgeoutput.h"
#include "bridge/bridgesensor.h"
#include "bridge/modbusoutput.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class EngineeringPort;
class HttpEndpoint;
class SensorReread;
class SensorStorage;

class Bridge : public QObject {
    Q_OBJECT
public:
    explicit Bridge(BridgeConfig config, QObject* parent = nullptr);
    ~Bridge() override;

    bool start(std::string& error);
    // Ends cleanly: sensors closed, then each output hands on what it holds (the MQTT output its
    // states, queues and "offline"); done() once every output is through (or could not).
    void shutdown(std::function<void()> done);

private:
    void onFrame(BridgeSensor& s, const DataWords& words);
    void onParamsChanged(BridgeSensor& s, const ImageWords& before, const ImageWords& after,
                         const std::string& by);
    // Every change and refused write: the log, the audit trail, the outputs.
    void onReport(BridgeSensor& s, const ChangeReport& report);
    void stopOutputs(std::size_t next, std::function<void()> done);
    // What a Modbus client's recipe write needs of the bridge.
    ModbusOutput::Recipes modbusRecipes();

    BridgeConfig config_;
    AuditTrail audit_;
    std::vector<std::unique_ptr<BridgeSensor>> sensors_;
    std::vector<std::unique_ptr<BridgeOutput>> outputs_;   // after sensors_: they read them to the end
    std::vector<std::unique_ptr<SensorStorage>> storages_; // by sensor; none where storage is off
    std::vector<std::unique_ptr<SensorReread>> rereads_;
    std::vector<std::unique_ptr<EngineeringPort>> ports_; // last: they go before the sensors
    std::unique_ptr<HttpEndpoint> http_;                  // reads sensors_ and outputs_
};
