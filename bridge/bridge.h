// The bridge: every configured sensor on its own link, all in one event loop, their frames, states
// and parameter sets published to one broker and/or served as Modbus TCP registers. While the broker is away
// each sensor's frames wait in a bounded queue (the oldest go first when it is full) and leave in order when
// it is back.
#pragma once

#include "bridge/bridgeconfig.h"
#include "bridge/modbusserver.h"
#include "bridge/mqttclient.h"
#include "bridge/payloads.h"
#include "bridge/sensorlink.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Bridge : public QObject {
    Q_OBJECT
public:
    explicit Bridge(BridgeConfig config, QObject* parent = nullptr);
    ~Bridge() override;

    bool start(std::string& error);
    // Ends cleanly: sensors closed, their states and the bridge's "offline" published, the queues
    // flushed when the broker is there; done() once the broker has them (or could not).
    void shutdown(std::function<void()> done);

    std::string bridgeTopic() const;

private:
    struct Sensor {
        std::unique_ptr<SensorLink> link;
        std::string topic; // PREFIX/NAME
        std::deque<QByteArray> queue;
        quint64 seq = 0;
        quint64 dropped = 0;                   // since the last report
        quint64 droppedTotal = 0;              // since the start
        QByteArray params;                     // the last parameter set, retained on each connection
        std::optional<FrameValues> lastValues; // publish = change
        QByteArray newest;                     // publish = rate: the frame waiting for its turn
        QElapsedTimer sinceRatePublish;
        std::unique_ptr<QTimer> rateTimer;
        std::optional<FrameValues> latest; // what the Modbus registers show
        QElapsedTimer sinceFrame;
    };

    void onFrame(Sensor& s, const DataWords& words);
    void enqueue(Sensor& s, QByteArray payload);
    void publishState(Sensor& s);
    void flush();
    bool fillRegisters(int unit, uint16_t* block) const;
    bool flushSensor(Sensor& s);

    BridgeConfig config_;
    std::unique_ptr<MqttClient> mqtt_;     // none without [mqtt]
    std::unique_ptr<ModbusServer> modbus_; // none without [modbus]
    std::vector<std::unique_ptr<Sensor>> sensors_;
    bool shuttingDown_ = false;
};
