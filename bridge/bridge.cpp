// SPDX-License-Identifier: Apache-2.0
#include "bridge/bridge.h"

#include "bridge/bridgelog.h"
#include "bridge/engineeringport.h"
#include "bridge/httpendpoint.h"
#include "bridge/modbusoutput.h"
#include "bridge/mqttoutput.h"
#include "link/imagewords.h"

Bridge::Bridge(BridgeConfig config, QObject* parent) : QObject(parent), config_(std::move(config)) {}

Bridge::~Bridge() = default;

bool Bridge::start(std::string& error) {
    for (const SensorConfig& c : config_.sensors) {
        auto s = std::make_unique<BridgeSensor>();
        s->index = sensors_.size();
        s->link = std::make_unique<SensorLink>(c, this);
        BridgeSensor& ref = *s;
        connect(s->link.get(), &SensorLink::stateChanged, this, [this, &ref] {
            for (auto& o : outputs_)
                o->stateChanged(ref);
        });
        connect(s->link.get(), &SensorLink::paramsRead, this, [this, &ref](const ImageWords& image) {
            ref.paramsAt = QDateTime::currentDateTimeUtc();
            for (auto& o : outputs_)
                o->params(ref, image);
        });
        connect(s->link.get(), &SensorLink::paramsChanged, this,
                [this, &ref](const ImageWords& before, const ImageWords& after, const std::string& by) {
                    onParamsChanged(ref, before, after, by);
                });
        connect(s->link.get(), &SensorLink::frame, this,
                [this, &ref](const DataWords& words) { onFrame(ref, words); });
        sensors_.push_back(std::move(s));
    }
    if (config_.hasMqtt) outputs_.push_back(std::make_unique<MqttOutput>(config_.mqtt, sensors_));
    if (config_.hasModbus) outputs_.push_back(std::make_unique<ModbusOutput>(config_.modbus, sensors_));
    for (auto& o : outputs_)
        if (!o->start(error)) return false;
    for (auto& s : sensors_) {
        if (!s->link->config().engineeringPort) continue;
        ports_.push_back(std::make_unique<EngineeringPort>(config_.engineering.listen, *s, this));
        if (!ports_.back()->start(error)) return false;
    }
    if (config_.http.port) {
        http_ = std::make_unique<HttpEndpoint>(config_.http, sensors_, outputs_);
        if (!http_->start(error)) return false;
    }
    for (auto& s : sensors_)
        s->link->start();
    return true;
}

void Bridge::onFrame(BridgeSensor& s, const DataWords& words) {
    ++s.seq; // every frame read counts, published or not: a gap shows what a mode left out
    s.latest = ValuesOf(words);
    s.sinceFrame.start();
    for (auto& o : outputs_)
        o->frame(s, words);
}

void Bridge::onParamsChanged(BridgeSensor& s, const ImageWords& before, const ImageWords& after,
                             const std::string& by) {
    // Every change says who made it: the log keeps the words, the outputs publish them.
    constexpr std::size_t kLogged = 8;
    const std::vector<WordDifference> changes = DiffImages(before, after);
    std::string line = "sensor " + s.link->config().name + ": parameter set changed by " + by + ":";
    for (std::size_t i = 0; i < changes.size() && i < kLogged; ++i)
        line += (i ? ", " : " ") + changes[i].name + " " + std::to_string(changes[i].a) + " -> " +
                std::to_string(changes[i].b);
    if (changes.size() > kLogged) line += " and " + std::to_string(changes.size() - kLogged) + " more";
    BridgeLog(line);
    for (auto& o : outputs_)
        o->paramsChanged(s, before, after, by);
}

void Bridge::shutdown(std::function<void()> done) {
    BridgeLog("stopping");
    for (auto& p : ports_)
        p->stop();
    for (auto& o : outputs_)
        o->stopping();
    for (auto& s : sensors_)
        s->link->stop(); // its "closed" reaches the outputs
    stopOutputs(0, std::move(done));
}

void Bridge::stopOutputs(std::size_t next, std::function<void()> done) {
    if (next == outputs_.size()) {
        done();
        return;
    }
    outputs_[next]->stop([this, next, done] { stopOutputs(next + 1, done); });
}
