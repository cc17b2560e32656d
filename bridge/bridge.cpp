#include "bridge/bridge.h"

#include "bridge/bridgelog.h"
#include "bridge/modbusoutput.h"
#include "bridge/mqttoutput.h"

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
            for (auto& o : outputs_)
                o->params(ref, image);
        });
        connect(s->link.get(), &SensorLink::frame, this,
                [this, &ref](const DataWords& words) { onFrame(ref, words); });
        sensors_.push_back(std::move(s));
    }
    if (config_.hasMqtt) outputs_.push_back(std::make_unique<MqttOutput>(config_.mqtt, sensors_));
    if (config_.hasModbus) outputs_.push_back(std::make_unique<ModbusOutput>(config_.modbus, sensors_));
    for (auto& o : outputs_)
        if (!o->start(error)) return false;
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

void Bridge::shutdown(std::function<void()> done) {
    BridgeLog("stopping");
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
