// SPDX-License-Identifier: Apache-2.0
// The MQTT output: one client to the broker, the bridge's own retained "online"/"offline" (also its
// will), and per sensor its state, its parameter set and its frames through an MqttPublisher. On each
// connection the retained topics are said again and what waited is sent. The plant's commands come
// in on the same connection (bridge/mqttcommands.h).
#pragma once

#include "bridge/bridgeoutput.h"
#include "bridge/mqttclient.h"
#include "bridge/mqttcommands.h"
#include "bridge/mqttpublisher.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class MqttOutput : public QObject, public BridgeOutput {
    Q_OBJECT
public:
    MqttOutput(const BridgeConfig& config, const std::vector<std::unique_ptr<BridgeSensor>>& sensors,
               QObject* parent = nullptr);

    bool start(std::string& error) override;
    void stateChanged(const BridgeSensor& sensor) override;
    void frame(const BridgeSensor& sensor, const DataWords& words) override;
    void params(const BridgeSensor& sensor, const ImageWords& image) override;
    void changeReported(const BridgeSensor& sensor, const ChangeReport& report) override;
    void stopping() override;
    void stop(std::function<void()> done) override;
    const char* name() const override { return "mqtt"; }
    std::string down() const override;
    void metrics(PromText& out) const override;

    // PREFIX/bridge/CLIENT_ID/state
    std::string bridgeTopic() const;

private:
    void flush();
    std::size_t queued() const;

    const MqttConfig& config_;
    const std::vector<std::unique_ptr<BridgeSensor>>& sensors_;
    MqttClient mqtt_;
    std::vector<std::unique_ptr<MqttPublisher>> publishers_; // by sensor index
    MqttCommands commands_;
    bool stopping_ = false;
    void release();

    bool bridgeStateDue_ = false; // "online" or "offline" still to say on this connection
    bool statesDue_ = false;      // the sensors' states follow "online"
    // After the states, until the broker acknowledged them (qos 1): then the parameter
    // sets and frames follow. A broker that closes on a message too large then loses no
    // acknowledgement of ours that would make a state look like the message it closed on.
    QTimer releaseWait_;
    QElapsedTimer releaseClock_;
    std::size_t next_ = 0; // the sender a full window stopped at
};
