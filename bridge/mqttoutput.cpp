// SPDX-License-Identifier: Apache-2.0
#include "bridge/mqttoutput.h"

#include "bridge/bridgelog.h"
#include "bridge/commandpayloads.h"

#include <QTimer>

MqttOutput::MqttOutput(const BridgeConfig& config, const std::vector<std::unique_ptr<BridgeSensor>>& sensors,
                       QObject* parent)
    : QObject(parent), config_(config.mqtt), sensors_(sensors),
      mqtt_(config.mqtt, bridgeTopic(), QByteArray("offline")),
      commands_(mqtt_, config, sensors, [this] { flush(); }) {
    for (const auto& s : sensors_) {
        const SensorConfig& c = s->link->config();
        publishers_.push_back(
            std::make_unique<MqttPublisher>(mqtt_, config_, c, config_.prefix + "/" + c.name));
    }
}

std::string MqttOutput::bridgeTopic() const {
    return config_.prefix + "/bridge/" + config_.clientId + "/state";
}

bool MqttOutput::start(std::string& error) {
    if (!mqtt_.setup(error)) return false;
    connect(&mqtt_, &MqttClient::connected, this, [this] {
        bridgeStateDue_ = true;
        for (auto& p : publishers_)
            p->connected();
        flush();
    });
    connect(&mqtt_, &MqttClient::ready, this, &MqttOutput::flush);
    // Bounded: a broker that never acknowledges must not hold the frames for good.
    releaseWait_.setInterval(2);
    connect(&releaseWait_, &QTimer::timeout, this, [this] {
        if (mqtt_.unacknowledged() > 0 && mqtt_.isConnected() && releaseClock_.elapsed() < 1000) return;
        release();
        flush();
    });
    // Each sensor's state as it starts ("connecting"): the first thing said on the connection, in
    // place of whatever an earlier run left retained.
    for (const auto& s : sensors_)
        stateChanged(*s);
    commands_.start();
    mqtt_.start();
    return true;
}

std::string MqttOutput::down() const {
    return mqtt_.down();
}

void MqttOutput::metrics(PromText& out) const {
    const auto each = [&](auto value) {
        for (const auto& s : sensors_)
            out.sample({{"sensor", s->link->config().name}},
                       static_cast<std::uint64_t>(value(*publishers_[s->index])));
    };
    out.family("hue3_bridge_mqtt_frames_published_total", "counter", "Frames handed to the broker.");
    each([](const MqttPublisher& p) { return p.published(); });
    out.family("hue3_bridge_mqtt_frames_queued", "gauge", "Frames waiting for the broker.");
    each([](const MqttPublisher& p) { return p.queued(); });
    out.family("hue3_bridge_mqtt_frames_dropped_total", "counter",
               "Frames dropped, the oldest first, while the queue was full.");
    each([](const MqttPublisher& p) { return p.droppedTotal(); });
}

void MqttOutput::stateChanged(const BridgeSensor& s) {
    const SensorLink& l = *s.link;
    publishers_[s.index]->state(StatePayload(l.state(), l.version(), l.since(), config_.clientId));
}

void MqttOutput::frame(const BridgeSensor& s, const DataWords&) {
    publishers_[s.index]->frame(s.seq, *s.latest, s.link->si());
}

void MqttOutput::params(const BridgeSensor& s, const ImageWords& image) {
    publishers_[s.index]->params(ParamsPayload(QDateTime::currentDateTimeUtc(), image));
}

void MqttOutput::changeReported(const BridgeSensor& s, const ChangeReport& report) {
    publishers_[s.index]->event(EventPayload(report));
}

void MqttOutput::flush() {
    // The bridge's own state first (it is small and always fits), then every sensor's, and only once
    // the broker acknowledged them the parameter sets and frames: whoever reads this run's data sees
    // no state a crashed run left behind.
    if (bridgeStateDue_) {
        if (!mqtt_.publish(bridgeTopic(), stopping_ ? "offline" : "online", config_.qos, true)) return;
        bridgeStateDue_ = false;
        statesDue_ = true;
    }
    for (auto& p : publishers_)
        if (!p->flushState()) return;
    if (statesDue_) {
        statesDue_ = false;
        if (config_.qos == 0 || stopping_) {
            release();
        } else {
            releaseClock_.start();
            releaseWait_.start();
        }
    }
    if (releaseWait_.isActive()) return;
    // Round the senders from the one the window stopped at last, so that the last of a long line
    // does not wait for the others' queues every time.
    const std::size_t n = publishers_.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (next_ + k) % n;
        if (!publishers_[i]->flush()) {
            next_ = i;
            return;
        }
    }
}

void MqttOutput::release() {
    releaseWait_.stop();
    for (auto& p : publishers_)
        p->release();
}

std::size_t MqttOutput::queued() const {
    std::size_t n = 0;
    for (const auto& p : publishers_)
        n += p->queued();
    return n;
}

void MqttOutput::stopping() {
    stopping_ = true;
    release();
    bridgeStateDue_ = true; // "offline" goes with the rest
    for (auto& p : publishers_)
        p->releaseHeld();
}

void MqttOutput::stop(std::function<void()> done) {
    if (!mqtt_.isConnected()) {
        const std::size_t left = queued();
        if (left)
            BridgeLog("broker away: " + std::to_string(left) + " queued frames are lost",
                      LogPriority::Warning);
        done();
        return;
    }
    flush(); // also says "offline"
    // Once the broker acknowledged what it was given, say goodbye.
    mqtt_.drainAndStop([this] { return queued() == 0; }, std::move(done));
}
