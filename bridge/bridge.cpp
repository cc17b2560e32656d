// SPDX-License-Identifier: Apache-2.0
#include "bridge/bridge.h"

#include "bridge/bridgelog.h"
#include "bridge/engineeringport.h"
#include "bridge/httpendpoint.h"
#include "bridge/modbusoutput.h"
#include "bridge/mqttoutput.h"
#include "bridge/recipeerrors.h"
#include "bridge/sensorreread.h"
#include "bridge/sensorstorage.h"
#include "bridge/sparkplugoutput.h"
#include "link/imagewords.h"

// Wires every sensor's link and commands to the outputs, the audit trail and the optional storage,
// all through signals connected in start(). Frames and parameter sets go from the link to each
// output in turn; changes and refusals arrive as reports in onReport(), which logs, audits,
// publishes and then offers them for storage. start() builds sensors, outputs, engineering ports
// and the HTTP endpoint before it starts any link, so no early event finds a listener absent.
// shutdown() runs the other way and ends the outputs one after another.
Bridge::Bridge(BridgeConfig config, QObject* parent) : QObject(parent), config_(std::move(config)) {}

Bridge::~Bridge() = default;

bool Bridge::start(std::string& error) {
    // Opened before anything else is built, so a configured audit file that cannot be opened stops
    // the start.
    if (!config_.audit.file.empty() && !audit_.open(config_.audit.file, error)) return false;
    for (const SensorConfig& c : config_.sensors) {
        auto s = std::make_unique<BridgeSensor>();
        // The position in sensors_, and equally in storages_; onReport() relies on this.
        s->index = sensors_.size();
        s->link = std::make_unique<SensorLink>(c, this);
        s->commands = std::make_unique<SensorCommands>(*s->link, this);
        // The lambdas below keep this reference. It stays valid after s is moved into sensors_,
        // since only the pointer moves, not the object. They read outputs_ when they run, so it
        // may still be empty here.
        BridgeSensor& ref = *s;
        connect(s->commands.get(), &SensorCommands::reported, this,
                [this, &ref](const ChangeReport& r) { onReport(ref, r); });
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
        // A sensor without storage still gets a null entry. Skipping it would shift the later
        // ones, and storages_.at(index) would reach another sensor's storage.
        storages_.push_back(c.storage == SensorConfig::Storage::Off
                                ? nullptr
                                : std::make_unique<SensorStorage>(*s->link, *s->commands,
                                                                  DataStorage(config_.storage.folder), this));
        rereads_.push_back(std::make_unique<SensorReread>(*s->link, *s->commands, this));
        sensors_.push_back(std::move(s));
    }
    // With Sparkplug configured, the plain MQTT output is made only if its json option asks for it
    // as well.
    if (config_.hasMqtt && (!config_.hasSparkplug || config_.sparkplug.json))
        outputs_.push_back(std::make_unique<MqttOutput>(config_, sensors_));
    if (config_.hasSparkplug)
        outputs_.push_back(
            std::make_unique<SparkplugOutput>(config_.mqtt, config_.sparkplug, config_.access, sensors_));
    if (config_.hasModbus)
        outputs_.push_back(std::make_unique<ModbusOutput>(config_.modbus, sensors_, modbusRecipes()));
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
    // Links start last, once every output, port and endpoint has started without error.
    for (auto& s : sensors_)
        s->link->start();
    return true;
}

void Bridge::onFrame(BridgeSensor& s, const DataWords& words) {
    // Counted before the outputs run, so they all see the same number, value and age for this
    // frame.
    ++s.seq; // every frame read counts, published or not: a gap shows what a mode left out
    s.latest = ValuesOf(words);
    s.sinceFrame.start();
    for (auto& o : outputs_)
        o->frame(s, words);
}

void Bridge::onParamsChanged(BridgeSensor& s, const ImageWords& before, const ImageWords& after,
                             const std::string& by) {
    // The outputs get the full images first. The report below then carries only the differing
    // words and takes the route of every other report, by way of the sensor's commands.
    for (auto& o : outputs_)
        o->paramsChanged(s, before, after, by);
    ChangeReport r;
    r.sensor = s.link->config().name;
    r.by = by;
    r.what = "params changed";
    r.changes = DiffImages(before, after);
    r.deliberate = true;
    s.commands->report(r);
}

void Bridge::onReport(BridgeSensor& s, const ChangeReport& r) {
    // Every change says who made it: the log keeps the words, the audit trail the whole, the outputs
    // publish it.
    constexpr std::size_t kLogged = 8;
    const bool ok = r.result == ChangeReport::Result::Ok;
    std::string line = "sensor " + r.sensor + ": ";
    if (ok && !r.changes.empty())
        line += "parameter set changed by " + r.by + " (" + r.what + "):";
    else if (ok)
        line += r.what + " by " + r.by + ": nothing changed";
    else
        line += r.what + " by " + r.by + " " + ResultText(r.result) + ": " + r.error;
    // Lists at most kLogged words: with 10 changes the line shows 8 and ends in "and 2 more". The
    // audit trail and the outputs get the report uncut.
    for (std::size_t i = 0; i < r.changes.size() && i < kLogged; ++i)
        line += (i    ? ", "
                 : ok ? " "
                      : "; ") +
                r.changes[i].name + " " + std::to_string(r.changes[i].a) + " -> " +
                std::to_string(r.changes[i].b);
    if (r.changes.size() > kLogged) line += " and " + std::to_string(r.changes.size() - kLogged) + " more";
    BridgeLog(line, ok ? LogPriority::Info : LogPriority::Warning);
    audit_.write(r);
    for (auto& o : outputs_)
        o->changeReported(s, r);
    // A deliberate change is stored after the outputs told it.
    if (const auto& storage = storages_.at(s.index)) storage->changeReported(r);
}

ModbusOutput::Recipes Bridge::modbusRecipes() {
    ModbusOutput::Recipes r;
    r.access = config_.access;
    // Runs later, on a client's write, and finds the sensor by its index at that moment. Each path
    // hands done exactly one result to pass on: at once when the recipe cannot be loaded, else
    // with the outcome of the write.
    r.run = [this](std::size_t sensor, int recipe, const std::string& by,
                   std::function<void(RecipeError)> done) {
        SensorCommands& commands = *sensors_.at(sensor)->commands;
        CommandRequest request;
        request.by = by;
        request.what = "recipe " + std::to_string(recipe);
        ImageWords image{};
        std::string error;
        if (!LoadRecipe(config_.recipes, recipe, image, error)) {
            // Nothing is sent to the sensor; the refusal is reported under the client's name with
            // the loader's reason.
            commands.refuse(request, error);
            done(RecipeFileError(config_.recipes, recipe));
            return;
        }
        commands.write(request, image, [done](const CommandOutcome& o) { done(RecipeErrorOf(o)); });
    };
    // For writes the Modbus output turns down itself, so that they are reported in the same form
    // as a failed recipe.
    r.refused = [this](std::size_t sensor, int recipe, const std::string& by, const std::string& why) {
        CommandRequest request;
        request.by = by;
        request.what = "recipe " + std::to_string(recipe);
        sensors_.at(sensor)->commands->refuse(request, why);
    };
    return r;
}

void Bridge::shutdown(std::function<void()> done) {
    BridgeLog("stopping");
    // The order matters: the ports go first because they reach the sensors through the links, and
    // the outputs are told before the links close.
    for (auto& p : ports_)
        p->stop();
    for (auto& o : outputs_)
        o->stopping();
    for (auto& s : sensors_)
        s->link->stop(); // its "closed" reaches the outputs
    stopOutputs(0, std::move(done));
}

// Stops outputs_[next] and goes on to the following one only from its callback. With two outputs
// the calls run 0, 1, 2, and the last finds the end and calls done(). Without outputs done() runs
// at once; an output that never calls back would hold up the whole shutdown.
void Bridge::stopOutputs(std::size_t next, std::function<void()> done) {
    if (next == outputs_.size()) {
        done();
        return;
    }
    outputs_[next]->stop([this, next, done] { stopOutputs(next + 1, done); });
}
