// SPDX-License-Identifier: Apache-2.0
// One sensor's frames on their way to the broker: the publish mode (every frame, on change or at
// least every max_interval, at most a rate) decides which frames go; while the broker is away or has
// not acknowledged what it was given (the client's window is full) they wait in a bounded queue (the
// oldest go first when it is full) and leave in order when there is room, followed by a report of
// any dropped. Its retained state and parameter set go ahead of the frames, the newest of each, once
// per connection.
#pragma once

#include "bridge/bridgeconfig.h"
#include "bridge/mqttclient.h"
#include "bridge/payloads.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <optional>
#include <string>

class MqttPublisher : public QObject {
    Q_OBJECT
public:
    MqttPublisher(MqttClient& mqtt, const MqttConfig& config, const SensorConfig& sensor, std::string topic);

    void frame(quint64 seq, const FrameValues& values, bool si);
    // Retained; kept to go out again on each connection.
    void params(QByteArray payload);
    void state(QByteArray payload);
    // PREFIX/NAME/event, not retained: after the retained topics, ahead of the frames; while the
    // broker is away it waits for the next connection.
    void event(QByteArray payload);
    // A new connection: the retained topics are said again, the state alone until release().
    void connected();
    // The bridge said it is online: the parameter set and the frames may follow the state.
    void release();
    // Sends the state when it is due; false when the client did not take it.
    bool flushState();
    // Sends what waits; false when the client took not all of it.
    bool flush();
    // At the stop: a frame held back for its turn in rate mode joins the queue.
    void releaseHeld();
    std::size_t queued() const { return queue_.size(); }
    // Frames handed to the broker and frames the full queue dropped, since the start.
    quint64 published() const { return published_; }
    quint64 droppedTotal() const { return droppedTotal_; }

private:
    void enqueue(QByteArray payload);

    MqttClient& mqtt_;
    const MqttConfig& config_;
    const SensorConfig& sensor_;
    std::string topic_; // PREFIX/NAME
    std::deque<QByteArray> queue_;
    quint64 dropped_ = 0;       // since the last report
    quint64 droppedTotal_ = 0;  // since the start
    bool waited_ = false;       // frames waited for the broker to come back
    quint64 sentFromQueue_ = 0; // since then
    quint64 published_ = 0;
    QByteArray params_, state_;
    bool paramsDue_ = false, stateDue_ = false;
    static constexpr std::size_t kMaxEvents = 100; // one per pause in an engineering client's writes
    std::deque<QByteArray> events_;
    bool held_ = false;                     // only the state goes (the bridge's "online" is not said yet)
    std::optional<FrameValues> lastValues_; // publish = change
    QElapsedTimer sinceChangePublish_;
    QByteArray newest_; // publish = rate: the frame waiting for its turn
    QElapsedTimer sinceRatePublish_;
    QTimer rateTimer_;
};
