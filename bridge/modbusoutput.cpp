#include "bridge/modbusoutput.h"

#include <set>

ModbusOutput::ModbusOutput(const ModbusConfig& config,
                           const std::vector<std::unique_ptr<BridgeSensor>>& sensors)
    : sensors_(sensors),
      server_(
          new ModbusServer(config, [this](int unit, uint16_t* block) { return table_.fill(unit, block); })) {
    std::set<int> units;
    for (const auto& s : sensors_) {
        const int unit = s->link->config().unit;
        answers_.push_back(units.insert(unit).second);
        if (answers_.back()) {
            table_.define(unit);
            update(*s);
        }
    }
    thread_.setObjectName("modbus");
}

ModbusOutput::~ModbusOutput() {
    if (!thread_.isRunning()) {
        delete server_;
        return;
    }
    thread_.quit();
    thread_.wait();
}

bool ModbusOutput::start(std::string& error) {
    server_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, server_, &QObject::deleteLater);
    thread_.start();
    bool ok = false;
    QMetaObject::invokeMethod(
        server_, [&] { ok = server_->start(error); }, Qt::BlockingQueuedConnection);
    return ok;
}

void ModbusOutput::update(const BridgeSensor& s) {
    if (!answers_.at(s.index)) return;
    const SensorLink& l = *s.link;
    uint16_t block[kModbusRegisters] = {};
    const std::string& state = l.state();
    block[0] = state == "online"        ? 1
               : state == "no answer"   ? 2
               : state == "closed"      ? 3
               : state == "engineering" ? 4
                                        : 0;
    block[2] = static_cast<uint16_t>(s.seq >> 16);
    block[3] = static_cast<uint16_t>(s.seq);
    if (s.latest) FrameRegisters(*s.latest, block);
    block[13] = l.si() ? 1 : 0;
    table_.set(l.config().unit, block, s.latest ? std::optional(s.sinceFrame) : std::nullopt);
}
