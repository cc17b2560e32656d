// SPDX-License-Identifier: Apache-2.0
#include "bridge/mqttpublisher.h"

#include "bridge/bridgelog.h"

// Decides which of a sensor's frames go to the broker and keeps what cannot go yet. frame()
// applies the publish mode, enqueue() bounds the queue, and flush() sends in a fixed order: state,
// parameter set, events, frames, report of drops. An item stays due until the client took it, so a
// refused publish ends the flush and the next one goes on from there. connected() holds back all
// but the state until release(); neither sends, so a flush must follow them.
MqttPublisher::MqttPublisher(MqttClient& mqtt, const MqttConfig& config, const SensorConfig& sensor,
                             std::string topic)
    : mqtt_(mqtt), config_(config), sensor_(sensor), topic_(std::move(topic)) {
    rateTimer_.setSingleShot(true);
    rateTimer_.setTimerType(Qt::PreciseTimer);
    connect(&rateTimer_, &QTimer::timeout, this, [this] {
        if (newest_.isEmpty()) return;
        sinceRatePublish_.start();
        enqueue(std::exchange(newest_, {}));
    });
}

void MqttPublisher::frame(quint64 seq, const FrameValues& v, bool si) {
    switch (sensor_.publish) {
    case SensorConfig::Publish::Every:
        break;
    case SensorConfig::Publish::Change:
        // An unchanged frame still goes once max_interval passed, so that a late subscriber (and
        // one that lost the last frame at qos 0) learns the values of a steady sensor.
        if (lastValues_ && *lastValues_ == v && sinceChangePublish_.elapsed() < sensor_.maxInterval * 1000)
            return;
        lastValues_ = v;
        // With max_interval 60 an equal frame 59 s later (59000 < 60000) is left out; one at 60 s
        // goes and restarts the clock.
        sinceChangePublish_.start();
        break;
    case SensorConfig::Publish::Rate: {
        // Built on arrival, so a frame that waits for its turn carries the time it came in, not
        // the time it is sent.
        const QByteArray payload = FramePayload(QDateTime::currentMSecsSinceEpoch(), seq, v, si);
        // Rate 4 gives 250 ms: a frame at 0 goes at once, one at 100 starts the timer with 150,
        // one at 200 takes its place and goes at 250.
        const qint64 intervalMs = static_cast<qint64>(1000.0 / sensor_.rate);
        if (!rateTimer_.isActive() &&
            (!sinceRatePublish_.isValid() || sinceRatePublish_.elapsed() >= intervalMs)) {
            sinceRatePublish_.start();
            enqueue(payload);
        } else {
            newest_ = payload; // only the newest waits for its turn
            if (!rateTimer_.isActive())
                rateTimer_.start(static_cast<int>(intervalMs - sinceRatePublish_.elapsed()));
        }
        return;
    }
    }
    enqueue(FramePayload(QDateTime::currentMSecsSinceEpoch(), seq, v, si));
}

void MqttPublisher::enqueue(QByteArray payload) {
    queue_.push_back(std::move(payload));
    if (queue_.size() > static_cast<std::size_t>(config_.queue)) {
        // One warning per spell of drops: dropped_ returns to 0 only once flush() has reported it.
        if (dropped_ == 0)
            BridgeLog("sensor " + sensor_.name + ": queue full (" + std::to_string(config_.queue) +
                          " frames), dropping the oldest",
                      LogPriority::Warning);
        queue_.pop_front();
        ++dropped_;
        ++droppedTotal_;
    }
    flush();
}

void MqttPublisher::params(QByteArray payload) {
    params_ = std::move(payload);
    paramsDue_ = true;
    flush();
}

void MqttPublisher::state(QByteArray payload) {
    // Without the broker the newest state goes out with the next connection.
    state_ = std::move(payload);
    stateDue_ = true;
    flush();
}

void MqttPublisher::connected() {
    // Only what was given before is due again: an empty retained message would delete the one the
    // broker keeps.
    stateDue_ = !state_.isEmpty();
    paramsDue_ = !params_.isEmpty();
    held_ = true;
}

void MqttPublisher::release() {
    held_ = false;
}

bool MqttPublisher::flushState() {
    if (!mqtt_.isConnected()) return false;
    if (stateDue_) {
        if (!mqtt_.publish(topic_ + "/state", state_, config_.qos, true)) return false;
        stateDue_ = false;
    }
    return true;
}

void MqttPublisher::event(QByteArray payload) {
    events_.push_back(std::move(payload));
    if (events_.size() > kMaxEvents) events_.pop_front();
    flush();
}

bool MqttPublisher::flush() {
    if (!mqtt_.isConnected()) {
        // Set only while disconnected, so a full window alone does not lead to the "queued frames
        // sent" line.
        waited_ = waited_ || !queue_.empty();
        return false;
    }
    if (!flushState()) return false;
    // True, since the client refused nothing; the rest waits for release().
    if (held_) return true;
    if (paramsDue_) {
        if (!mqtt_.publish(topic_ + "/params", params_, config_.qos, true)) return false;
        paramsDue_ = false;
    }
    while (!events_.empty()) {
        if (!mqtt_.publish(topic_ + "/event", events_.front(), config_.qos, false)) return false;
        events_.pop_front();
    }
    while (!queue_.empty()) {
        if (!mqtt_.publish(topic_ + "/frame", queue_.front(), config_.qos, false)) return false;
        queue_.pop_front();
        ++published_;
        if (waited_) ++sentFromQueue_;
    }
    // Reached only with the queue empty, so the count covers the whole backlog, including frames
    // that joined while it drained.
    if (waited_) {
        if (sentFromQueue_ > 0)
            BridgeLog("sensor " + sensor_.name + ": " + std::to_string(sentFromQueue_) +
                      " queued frames sent");
        waited_ = false;
        sentFromQueue_ = 0;
    }
    if (dropped_ > 0) {
        if (!mqtt_.publish(topic_ + "/dropped",
                           DroppedPayload(QDateTime::currentDateTimeUtc(), dropped_, droppedTotal_),
                           config_.qos, false))
            return false;
        BridgeLog("sensor " + sensor_.name + ": " + std::to_string(dropped_) + " frames were dropped",
                  LogPriority::Warning);
        dropped_ = 0;
    }
    return true;
}

void MqttPublisher::releaseHeld() {
    // A frame waits in newest_ only while the timer runs, so a stopped timer means there is none
    // to hand on.
    if (!rateTimer_.isActive()) return;
    rateTimer_.stop();
    if (!newest_.isEmpty()) enqueue(std::exchange(newest_, {}));
}
