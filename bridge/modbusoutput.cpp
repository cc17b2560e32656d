// SPDX-License-Identifier: Apache-2.0
#include "bridge/modbusoutput.h"

#include "bridge/bridgelog.h"

#include <set>

// Links the sensors' loop to a Modbus server on its own thread. News from a sensor becomes a
// register block that update() puts into table_; the server's callbacks read that table, or hand a
// write to recipes_. Where sensors share a unit, the first in the list answers for it: UnitsOf and
// answers_ each keep the first and have to agree. The constructor fills the table before start()
// sets the server running.
std::map<int, std::size_t> ModbusOutput::UnitsOf(const std::vector<std::unique_ptr<BridgeSensor>>& sensors) {
    std::map<int, std::size_t> units;
    for (const auto& s : sensors)
        units.emplace(s->link->config().unit, s->index);
    return units;
}

// recipes_ keeps a reference to table_ and the server's callbacks use both through this, so table_
// is declared first and the server must be gone before either is destroyed.
ModbusOutput::ModbusOutput(const ModbusConfig& config,
                           const std::vector<std::unique_ptr<BridgeSensor>>& sensors, Recipes recipes)
    : sensors_(sensors), recipes_(std::move(recipes.access), table_, UnitsOf(sensors), std::move(recipes.run),
                                  std::move(recipes.refused)),
      server_(new ModbusServer(
          config, ModbusUnits{[this](int unit, uint16_t* block) { return table_.fill(unit, block); },
                              [this](int unit) { return table_.version(unit); },
                              [this](int unit, uint16_t* recipe) { table_.fillRecipe(unit, recipe); },
                              [this](int unit, uint16_t value, const std::string& peer) {
                                  return recipes_.take(unit, value, peer);
                              }})) {
    std::set<int> units;
    for (const auto& s : sensors_) {
        const SensorConfig& c = s->link->config();
        // Units 1, 2, 1 give true, true, false. The entry is added before update() is called,
        // which looks it up by the sensor's index.
        answers_.push_back(units.insert(c.unit).second);
        if (answers_.back()) {
            table_.define(c.unit, c.offline == SensorConfig::Offline::Exception);
            update(*s);
        }
    }
    thread_.setObjectName("modbus");
    QObject::connect(&heartbeat_, &QTimer::timeout, &heartbeat_, [this] { table_.beat(); });
}

ModbusOutput::~ModbusOutput() {
    // Never started: the server was not moved to thread_, so it is deleted directly.
    if (!thread_.isRunning()) {
        delete server_;
        return;
    }
    // The finished signal has the server deleted on its own thread; waiting for that keeps table_
    // and recipes_ alive until its callbacks can no longer run. A start that failed to listen ends
    // here too, as its thread is running.
    thread_.quit();
    thread_.wait();
}

bool ModbusOutput::start(std::string& error) {
    server_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, server_, &QObject::deleteLater);
    thread_.start();
    bool ok = false;
    // Runs the server's start on its own thread and waits, which keeps the references to ok and
    // error valid. Called from that same thread it would deadlock.
    QMetaObject::invokeMethod(
        server_, [&] { ok = server_->start(error); }, Qt::BlockingQueuedConnection);
    listening_ = ok;
    if (!ok) return false;
    heartbeat_.start(1000);
    for (const auto& s : sensors_) {
        if (!answers_.at(s->index)) continue;
        const SensorConfig& c = s->link->config();
        BridgeLog("modbus: unit " + std::to_string(c.unit) + ": sensor " + c.name + " (" + c.address.label() +
                  ")" +
                  (c.offline == SensorConfig::Offline::Exception ? ", exception 0x0B while not online" : ""));
    }
    return true;
}

void ModbusOutput::stateChanged(const BridgeSensor& s) {
    if (!answers_.at(s.index)) return;
    table_.setVersion(s.link->config().unit, s.link->version());
    update(s);
}

std::string ModbusOutput::down() const {
    return listening_ ? std::string() : "not listening";
}

void ModbusOutput::metrics(PromText& out) const {
    out.family("hue3_bridge_modbus_requests_total", "counter",
               "Modbus TCP requests by function code and the exception code answered.");
    // requests() returns a copy, so the counters' lock is not held while the samples are written.
    for (const auto& [key, n] : server_->counters().requests())
        out.sample({{"function", std::to_string(key.first)},
                    {"exception", key.second ? std::to_string(key.second) : std::string("none")}},
                   n);
}

void ModbusOutput::update(const BridgeSensor& s) {
    if (!answers_.at(s.index)) return;
    uint16_t block[kModbusRegisters] = {};
    FillRegisters(s, block);
    // Before the first frame there is no time to count from, so the table is given none.
    table_.set(s.link->config().unit, block, s.latest ? std::optional(s.sinceFrame) : std::nullopt);
}

void ModbusOutput::changeReported(const BridgeSensor& s, const ChangeReport& report) {
    // Whatever reached the sensor, even a write that failed half way, may have changed its set. A
    // recipe's own report comes before its end, which puts it back in force.
    if (report.result != ChangeReport::Result::Refused && answers_.at(s.index))
        recipes_.changedOutside(s.link->config().unit);
}
