// SPDX-License-Identifier: Apache-2.0
// The Sparkplug B output: the bridge as the edge node GROUP/NODE, each sensor a device of it named as
// in the configuration. Its own connection to the [mqtt] broker, for its will is the node's death
// (NDEATH with the bdSeq of that connection, which the JSON output's will cannot also be). On each
// connection: NBIRTH, then a DBIRTH for each sensor that is online; then a DDATA per frame and per
// change of the parameter set or the state, a DDEATH when a sensor is lost and a DBIRTH when it is
// back. An NCMD Node Control/Rebirth is answered with NBIRTH and every DBIRTH again. A DCMD of
// Parameters/ metrics writes those words to the sensor's RAM through its command engine, allowed by
// [access] mqtt = write as the JSON commands are; Sparkplug B does not tell who sent it, so it is by
// "sparkplug". seq runs 0-255 over the node's messages from the NBIRTH on, numbered as they leave.
#pragma once

#include "bridge/accessconfig.h"
#include "bridge/bridgeoutput.h"
#include "bridge/mqttclient.h"
#include "bridge/sparkplugconfig.h"

#include <QObject>

#include <deque>
#include <memory>
#include <vector>

class SparkplugOutput : public QObject, public BridgeOutput {
    Q_OBJECT
public:
    SparkplugOutput(const MqttConfig& mqtt, const SparkplugConfig& config, const AccessConfig& access,
                    const std::vector<std::unique_ptr<BridgeSensor>>& sensors, QObject* parent = nullptr);

    bool start(std::string& error) override;
    void stateChanged(const BridgeSensor& sensor) override;
    void frame(const BridgeSensor& sensor, const DataWords& words) override;
    void params(const BridgeSensor& sensor, const ImageWords& image) override;
    void stop(std::function<void()> done) override;
    const char* name() const override { return "sparkplug"; }
    std::string down() const override;
    void metrics(PromText& out) const override;

    // spBv1.0/GROUP/TYPE/NODE, or .../NODE/DEVICE
    std::string topic(const char* type, const std::string& device = {}) const;

private:
    struct Device {
        bool born = false;
        ImageWords image{};             // as its last birth or data said it
        std::string data, birth, death; // its topics
    };
    struct Message {
        std::string topic;
        QByteArray packed; // without seq
        bool frame;        // may be dropped when too many wait
        bool nodeBirth;    // seq starts again at 0
    };

    void births();
    void birth(const BridgeSensor& s);
    void send(std::string topic, QByteArray packed, bool frame = false, bool nodeBirth = false);
    void flush();
    void onCommand(const std::string& topic, const QByteArray& payload);
    void onDeviceCommand(const std::string& topic, const std::string& device, const QByteArray& payload);

    MqttConfig mqttConfig_; // with the client id of this connection
    const SparkplugConfig& config_;
    const AccessConfig& access_;
    const std::vector<std::unique_ptr<BridgeSensor>>& sensors_;
    MqttClient mqtt_;
    std::vector<Device> devices_; // by sensor index
    unsigned bdSeq_ = 255;        // the first connection's is 0
    unsigned seq_ = 0;            // of the next message
    std::deque<Message> waiting_; // the client's window was full
    quint64 dropped_ = 0;         // frames, since the last report
    quint64 droppedTotal_ = 0;
    quint64 sent_ = 0; // messages handed to the client
    bool stopping_ = false;
};
