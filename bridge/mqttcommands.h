// SPDX-License-Identifier: Apache-2.0
// The plant's commands over MQTT: PREFIX/NAME/set/params, PREFIX/NAME/set/recipe and
// PREFIX/NAME/get/params, each answered once on PREFIX/NAME/result (not retained), or under MQTT 5 on
// the request's response topic with its correlation data. A write is refused unless [access] mqtt =
// write (and store = yes for the EEPROM); every refusal sends nothing to the sensor and is reported.
//
// MQTT does not tell a receiver who published: "client" in the request is the sender's own claim,
// taken for "mqtt CLIENT"; the broker's ACL is what limits who may send. A request given again with
// an id already seen for the sensor (a QoS 1 message delivered twice) is answered with the first
// result and not run again.
#pragma once

#include "bridge/bridgeconfig.h"
#include "bridge/bridgesensor.h"
#include "bridge/mqttclient.h"

#include <QJsonValue>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MqttCommands : public QObject {
    Q_OBJECT
public:
    // Requests remembered per sensor by their id.
    static constexpr std::size_t kRemembered = 64;

    // flushOutputs: hands on what the outputs hold (the parameter set read back goes ahead of the
    // result).
    MqttCommands(MqttClient& mqtt, const BridgeConfig& config,
                 const std::vector<std::unique_ptr<BridgeSensor>>& sensors,
                 std::function<void()> flushOutputs, QObject* parent = nullptr);

    // Subscribes (on every connection) to the command topics.
    void start();
    // Sends the results that waited for the broker.
    void flush();

private:
    struct Reply {
        std::string topic;
        QByteArray correlation;
    };
    struct Seen {
        std::string id; // the id as JSON
        bool done = false;
        QByteArray result;
    };
    enum class Kind { SetParams, SetRecipe, GetParams };

    void onMessage(const MqttRequest& m);
    void run(BridgeSensor& s, Kind kind, const QJsonObject& request, const std::string& by,
             const QJsonValue& id, const Reply& reply);
    void refuse(BridgeSensor* s, const std::string& by, const std::string& what, const std::string& error,
                const QJsonValue& id, const Reply& reply);
    void answer(BridgeSensor* s, const QJsonValue& id, const Reply& reply, const QByteArray& payload);
    void send(const Reply& reply, const QByteArray& payload);

    MqttClient& mqtt_;
    const BridgeConfig& config_;
    const std::vector<std::unique_ptr<BridgeSensor>>& sensors_;
    std::function<void()> flushOutputs_;
    std::vector<std::deque<Seen>> seen_; // by sensor index
    std::deque<std::pair<Reply, QByteArray>> pending_;
};
