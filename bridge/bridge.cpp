#include "bridge/bridge.h"

#include "bridge/bridgelog.h"

#include <algorithm>

Bridge::Bridge(BridgeConfig config, QObject* parent) : QObject(parent), config_(std::move(config)) {}

Bridge::~Bridge() = default;

std::string Bridge::bridgeTopic() const {
    return config_.mqtt.prefix + "/bridge/" + config_.mqtt.clientId + "/state";
}

bool Bridge::start(std::string& error) {
    if (config_.hasMqtt) {
        mqtt_ = std::make_unique<MqttClient>(config_.mqtt, bridgeTopic(), QByteArray("offline"), this);
        if (!mqtt_->setup(error)) return false;
        connect(mqtt_.get(), &MqttClient::connected, this, &Bridge::flush);
    }
    if (config_.hasModbus) {
        modbus_ = std::make_unique<ModbusServer>(
            config_.modbus, [this](int unit, uint16_t* block) { return fillRegisters(unit, block); }, this);
        if (!modbus_->start(error)) return false;
    }

    for (const SensorConfig& c : config_.sensors) {
        auto s = std::make_unique<Sensor>();
        s->topic = config_.mqtt.prefix + "/" + c.name;
        s->link = std::make_unique<SensorLink>(c, this);
        Sensor& ref = *s;
        connect(s->link.get(), &SensorLink::stateChanged, this, [this, &ref] { publishState(ref); });
        connect(s->link.get(), &SensorLink::paramsRead, this, [this, &ref](const ImageWords& image) {
            ref.params = ParamsPayload(QDateTime::currentDateTimeUtc(), image);
            if (mqtt_ && mqtt_->isConnected())
                mqtt_->publish(ref.topic + "/params", ref.params, config_.mqtt.qos, true);
        });
        connect(s->link.get(), &SensorLink::frame, this,
                [this, &ref](const DataWords& words) { onFrame(ref, words); });
        if (c.publish == SensorConfig::Publish::Rate) {
            s->rateTimer = std::make_unique<QTimer>();
            s->rateTimer->setSingleShot(true);
            s->rateTimer->setTimerType(Qt::PreciseTimer);
            connect(s->rateTimer.get(), &QTimer::timeout, this, [this, &ref] {
                if (ref.newest.isEmpty()) return;
                ref.sinceRatePublish.start();
                enqueue(ref, std::exchange(ref.newest, {}));
            });
        }
        sensors_.push_back(std::move(s));
    }
    if (mqtt_) mqtt_->start();
    for (auto& s : sensors_)
        s->link->start();
    return true;
}

void Bridge::onFrame(Sensor& s, const DataWords& words) {
    ++s.seq; // every frame read counts, published or not: a gap shows what a mode left out
    const FrameValues v = ValuesOf(words);
    s.latest = v;
    s.sinceFrame.start();
    if (!mqtt_) return;
    const SensorConfig& c = s.link->config();
    switch (c.publish) {
    case SensorConfig::Publish::Every:
        break;
    case SensorConfig::Publish::Change:
        if (s.lastValues && *s.lastValues == v) return;
        s.lastValues = v;
        break;
    case SensorConfig::Publish::Rate: {
        const QByteArray payload = FramePayload(QDateTime::currentDateTimeUtc(), s.seq, v, s.link->si());
        const qint64 intervalMs = static_cast<qint64>(1000.0 / c.rate);
        if (!s.rateTimer->isActive() &&
            (!s.sinceRatePublish.isValid() || s.sinceRatePublish.elapsed() >= intervalMs)) {
            s.sinceRatePublish.start();
            enqueue(s, payload);
        } else {
            s.newest = payload; // only the newest waits for its turn
            if (!s.rateTimer->isActive())
                s.rateTimer->start(static_cast<int>(intervalMs - s.sinceRatePublish.elapsed()));
        }
        return;
    }
    }
    enqueue(s, FramePayload(QDateTime::currentDateTimeUtc(), s.seq, v, s.link->si()));
}

void Bridge::enqueue(Sensor& s, QByteArray payload) {
    if (s.queue.empty() && mqtt_->isConnected() &&
        mqtt_->publish(s.topic + "/frame", payload, config_.mqtt.qos, false))
        return;
    s.queue.push_back(std::move(payload));
    if (s.queue.size() > static_cast<std::size_t>(config_.mqtt.queue)) {
        if (s.dropped == 0)
            BridgeLog("sensor " + s.link->config().name + ": queue full (" +
                      std::to_string(config_.mqtt.queue) + " frames), dropping the oldest");
        s.queue.pop_front();
        ++s.dropped;
        ++s.droppedTotal;
    }
}

void Bridge::publishState(Sensor& s) {
    if (!mqtt_ || !mqtt_->isConnected()) return; // the current state goes out with the next connection
    const SensorLink& l = *s.link;
    mqtt_->publish(s.topic + "/state", StatePayload(l.state(), l.version(), l.since()), config_.mqtt.qos,
                   true);
}

void Bridge::flush() {
    if (!mqtt_->publish(bridgeTopic(), shuttingDown_ ? "offline" : "online", config_.mqtt.qos, true)) return;
    for (auto& s : sensors_) {
        publishState(*s);
        if (!s->params.isEmpty() && !shuttingDown_)
            mqtt_->publish(s->topic + "/params", s->params, config_.mqtt.qos, true);
        if (!flushSensor(*s)) return;
    }
}

bool Bridge::flushSensor(Sensor& s) {
    const std::size_t waiting = s.queue.size();
    while (!s.queue.empty()) {
        if (!mqtt_->publish(s.topic + "/frame", s.queue.front(), config_.mqtt.qos, false)) return false;
        s.queue.pop_front();
    }
    if (waiting > 0)
        BridgeLog("sensor " + s.link->config().name + ": " + std::to_string(waiting) + " queued frames sent");
    if (s.dropped > 0) {
        if (!mqtt_->publish(s.topic + "/dropped",
                            DroppedPayload(QDateTime::currentDateTimeUtc(), s.dropped, s.droppedTotal),
                            config_.mqtt.qos, false))
            return false;
        BridgeLog("sensor " + s.link->config().name + ": " + std::to_string(s.dropped) +
                  " frames were dropped");
        s.dropped = 0;
    }
    return true;
}

void Bridge::shutdown(std::function<void()> done) {
    shuttingDown_ = true;
    BridgeLog("stopping");
    for (auto& s : sensors_) {
        if (s->rateTimer && s->rateTimer->isActive()) {
            s->rateTimer->stop();
            if (!s->newest.isEmpty()) enqueue(*s, std::exchange(s->newest, {}));
        }
        s->link->stop(); // publishes "closed"
    }
    if (!mqtt_) {
        done();
        return;
    }
    if (!mqtt_->isConnected()) {
        quint64 left = 0;
        for (auto& s : sensors_)
            left += s->queue.size();
        if (left) BridgeLog("broker away: " + std::to_string(left) + " queued frames are lost");
        done();
        return;
    }
    flush(); // also says "offline"
    // Wait (bounded) until the broker acknowledged what it was given, then say goodbye.
    auto* wait = new QTimer(this);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto finished = std::make_shared<bool>(false);
    auto finish = [this, done, finished] {
        if (*finished) return;
        *finished = true;
        done();
    };
    connect(mqtt_.get(), &MqttClient::disconnected, this, finish);
    connect(wait, &QTimer::timeout, this, [this, wait, clock, finish] {
        if (mqtt_->unacknowledged() > 0 && mqtt_->isConnected() && clock->elapsed() < 5000) return;
        wait->stop();
        wait->deleteLater();
        if (!mqtt_->isConnected()) {
            finish();
            return;
        }
        mqtt_->stop();
        QTimer::singleShot(2000, this, finish);
    });
    wait->start(10);
}

bool Bridge::fillRegisters(int unit, uint16_t* block) const {
    for (const auto& s : sensors_) {
        const SensorLink& l = *s->link;
        if (l.config().unit != unit) continue;
        const std::string& state = l.state();
        block[0] = state == "online" ? 1 : state == "no answer" ? 2 : state == "closed" ? 3 : 0;
        block[1] = s->latest ? static_cast<uint16_t>(std::min<qint64>(s->sinceFrame.elapsed() / 1000, 65535))
                             : 65535;
        block[2] = static_cast<uint16_t>(s->seq >> 16);
        block[3] = static_cast<uint16_t>(s->seq);
        if (s->latest) FrameRegisters(*s->latest, block);
        block[13] = l.si() ? 1 : 0;
        return true;
    }
    return false;
}
