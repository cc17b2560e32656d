// SPDX-License-Identifier: Apache-2.0
#include "bridge/mqttcommands.h"

#include "bridge/bridgelog.h"
#include "bridge/commandpayloads.h"
#include "bridge/paramsrequest.h"
#include "bridge/sensorcommands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>

#include <mosquitto.h>

#include <cmath>

namespace {

// The position of an entry is cast to Kind in onMessage, so the order has to follow that enum; the
// loop there counts to 3, so a new entry needs both changed.
const char* const kTopics[] = {"/set/params", "/set/recipe", "/get/params"};

// The id goes through a one-element array, whose brackets are then cut off. The quotes stay, so
// the number 7 gives 7 and the string "7" gives "7" with its quotes: two different ids.
std::string IdText(const QJsonValue& id) {
    const QByteArray a = QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2).toStdString();
}

// A claimed client name: short, printable, no blanks, so that a log or audit line reads plainly.
bool ClientName(const QJsonValue& v, std::string& client, std::string& error) {
    static const QRegularExpression ok("^[A-Za-z0-9._:@/-]{1,64}$");
    // Only an absent name is accepted as unnamed; an explicit null falls through to the refusal.
    // That path sets client too, because the caller puts it in the refusal's text.
    if (v.isUndefined()) {
        client = "unnamed";
        return true;
    }
    if (!v.isString() || !ok.match(v.toString()).hasMatch()) {
        error = "client must be a name of 1 to 64 letters, digits or . _ : @ / -";
        client = "unnamed";
        return false;
    }
    client = v.toString().toStdString();
    return true;
}

} // namespace

// seen_ gets one history per sensor here and is later indexed by the sensor's index, so the list
// must be complete before construction.
MqttCommands::MqttCommands(MqttClient& mqtt, const BridgeConfig& config,
                           const std::vector<std::unique_ptr<BridgeSensor>>& sensors,
                           std::function<void()> flushOutputs, QObject* parent)
    : QObject(parent), mqtt_(mqtt), config_(config), sensors_(sensors),
      flushOutputs_(std::move(flushOutputs)), seen_(sensors.size()) {}

// subscribe() only stores the patterns for coming connections, so this has to run before the
// connection that is to carry them. The + stands for one topic level, the sensor name.
void MqttCommands::start() {
    std::vector<std::string> patterns;
    for (const char* t : kTopics)
        patterns.push_back(config_.mqtt.prefix + "/+" + t);
    mqtt_.subscribe(patterns);
    connect(&mqtt_, &MqttClient::received, this, &MqttCommands::onMessage);
    // Replies that found no connection or no room wait in pending_; these two signals are what
    // sends them on.
    connect(&mqtt_, &MqttClient::connected, this, &MqttCommands::flush);
    connect(&mqtt_, &MqttClient::ready, this, &MqttCommands::flush);
}

void MqttCommands::onMessage(const MqttRequest& m) {
    const std::string head = config_.mqtt.prefix + "/";
    if (m.topic.rfind(head, 0) != 0) return;
    Kind kind{};
    std::string name;
    for (int k = 0; k < 3; ++k) {
        const std::string tail = kTopics[k];
        // With prefix "plant", the topic plant/cam1/set/params leaves the name cam1. The size test
        // demands at least one character of name and keeps the position given to compare from
        // wrapping below zero.
        if (m.topic.size() > head.size() + tail.size() &&
            m.topic.compare(m.topic.size() - tail.size(), tail.size(), tail) == 0) {
            kind = static_cast<Kind>(k);
            name = m.topic.substr(head.size(), m.topic.size() - head.size() - tail.size());
        }
    }
    if (name.empty() || name.find('/') != std::string::npos) return;
    Reply reply{head + name + "/result", m.correlation};
    // A response topic the broker would refuse (a wildcard) falls back to the result topic.
    if (!m.responseTopic.empty() && mosquitto_pub_topic_check(m.responseTopic.c_str()) == MOSQ_ERR_SUCCESS)
        reply.topic = m.responseTopic;

    BridgeSensor* s = nullptr;
    for (const auto& candidate : sensors_)
        if (candidate->link->config().name == name) s = candidate.get();
    const std::string what = kind == Kind::GetParams   ? "get params"
                             : kind == Kind::SetParams ? "set params"
                                                       : "recipe";

    QJsonParseError parseError{};
    // An empty payload counts as {}, so a read needs no body.
    const QJsonDocument doc = m.payload.trimmed().isEmpty() ? QJsonDocument(QJsonObject{})
                                                            : QJsonDocument::fromJson(m.payload, &parseError);
    if (!doc.isObject()) {
        const std::string why = doc.isNull() ? parseError.errorString().toStdString() : "not a JSON object";
        return refuse(s, "mqtt unnamed", what, "bad JSON: " + why, QJsonValue(), reply);
    }
    const QJsonObject o = doc.object();
    std::string client, error;
    // The verdict on the name is held back until the id is checked, so that a refusal for a bad
    // name can still carry the id.
    const bool named = ClientName(o[kClientKey], client, error);
    const std::string by = "mqtt " + client;
    const QJsonValue id = o[kIdKey];
    if (!id.isUndefined() && !id.isString() && !(id.isDouble() && std::isfinite(id.toDouble())))
        return refuse(s, by, what, "id must be a string or a number", QJsonValue(), reply);
    if (!named) return refuse(s, by, what, error, id, reply);
    if (!s) return refuse(nullptr, by, what, "no sensor " + name, id, reply);
    // Without an id a request runs each time it comes. With one, the id alone is the key within a
    // sensor: the same id from another client or for another kind of request counts as a repeat.
    if (!id.isUndefined()) {
        std::deque<Seen>& seen = seen_[s->index];
        const std::string key = IdText(id);
        for (const Seen& e : seen) {
            if (e.id != key) continue;
            BridgeLog("sensor " + name + ": request " + key + " by " + by +
                      " came again: " + (e.done ? "answered again, not run" : "not run twice"));
            // A repeat of a finished request gets the stored result on its own reply topic. While
            // the first is still running, nothing is sent for the repeat.
            if (e.done) send(reply, e.result);
            return;
        }
        // Noted before the request runs, so a repeat that arrives meanwhile is caught. Beyond
        // kRemembered the oldest id is forgotten and would run again.
        seen.push_back({key, false, {}});
        if (seen.size() > kRemembered) seen.pop_front();
    }
    // A retained request would run again on every connection of the bridge.
    if (m.retained)
        return refuse(s, by, what, "a retained request is not run: publish it without retain", id, reply);
    run(*s, kind, o, by, id, reply);
}

void MqttCommands::run(BridgeSensor& s, Kind kind, const QJsonObject& o, const std::string& by,
                       const QJsonValue& id, const Reply& reply) {
    // The callback holds copies of the id and reply, and a QPointer that turns null if this object
    // is gone by then. The sensor is a plain pointer and must outlive the command.
    const auto done = [this, self = QPointer<MqttCommands>(this), sensor = &s, id,
                       reply](const CommandOutcome& out) {
        if (self) answer(sensor, id, reply, ResultPayload(id, out.ok, out.error, out.changes));
    };
    if (kind == Kind::GetParams) {
        for (auto it = o.begin(); it != o.end(); ++it)
            if (it.key() != kIdKey && it.key() != kClientKey) {
                answer(&s, id, reply,
                       ResultPayload(id, false, "unknown name '" + it.key().toStdString() + "'", {}));
                return;
            }
        s.commands->read(done);
        return;
    }
    // The access rules, checked once the request is known good, so that its what names it in full.
    const auto denied = [this](const CommandRequest& r) { return config_.access.mqttDenied(r.store); };
    CommandRequest request{by, kind == Kind::SetParams ? "set params" : "recipe"};
    std::string error;
    if (!ParseStore(o, request.store, error)) return refuse(&s, by, request.what, error, id, reply);
    if (kind == Kind::SetParams) {
        ParamsRequest params;
        if (!ParseParamsRequest(o, params, error)) return refuse(&s, by, request.what, error, id, reply);
        request.store = params.store;
        // Extended before the access check, so a denial reads "set params and store".
        if (request.store) request.what += " and store";
        if (error = denied(request); !error.empty()) return refuse(&s, by, request.what, error, id, reply);
        s.commands->write(
            request,
            [words = params.words](const ImageWords&, ImageWords& target, std::string&) {
                ApplyWords(words, target);
                return true;
            },
            done);
        return;
    }
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.key() != kIdKey && it.key() != kClientKey && it.key() != kStoreKey && it.key() != "recipe")
            return refuse(&s, by, request.what, "unknown name '" + it.key().toStdString() + "'", id, reply);
    const QJsonValue n = o["recipe"];
    const double d = n.toDouble(-1);
    // A missing or non-numeric value becomes -1, and 2.5 differs from its floor 2, so both are
    // refused. The range is tested on the double, before the casts to int below, which would be
    // undefined for a huge value.
    if (!n.isDouble() || d != std::floor(d) || d < kFirstRecipe || d > kLastRecipe)
        return refuse(&s, by, request.what,
                      "recipe must be a whole number from " + std::to_string(kFirstRecipe) + " to " +
                          std::to_string(kLastRecipe),
                      id, reply);
    request.what = "recipe " + std::to_string(static_cast<int>(d)) + (request.store ? " and store" : "");
    if (error = denied(request); !error.empty()) return refuse(&s, by, request.what, error, id, reply);
    ImageWords image{};
    // The recipe is loaded before anything is handed to the sensor's commands, so a failed load
    // starts no write.
    if (!LoadRecipe(config_.recipes, static_cast<int>(d), image, error))
        return refuse(&s, by, request.what, error, id, reply);
    s.commands->write(request, image, done);
}

// Ends in answer(), so a refusal under a remembered id is stored as its result, and a repeat gets
// the same refusal.
void MqttCommands::refuse(BridgeSensor* s, const std::string& by, const std::string& what,
                          const std::string& error, const QJsonValue& id, const Reply& reply) {
    if (s)
        s->commands->refuse({by, what}, error);
    else
        BridgeLog("request by " + by + " on " + reply.topic + " refused: " + error);
    answer(s, id, reply, ResultPayload(id, false, error, {}));
}

void MqttCommands::answer(BridgeSensor* s, const QJsonValue& id, const Reply& reply,
                          const QByteArray& payload) {
    // The entry may have been pushed out by newer ids meanwhile; the loop then finds nothing and
    // the reply still goes out.
    if (s && !id.isUndefined())
        for (Seen& e : seen_[s->index])
            if (e.id == IdText(id)) e.done = true, e.result = payload;
    flushOutputs_();
    send(reply, payload);
}

void MqttCommands::send(const Reply& reply, const QByteArray& payload) {
    // Queued even when it could go at once, so that it cannot overtake older replies.
    pending_.emplace_back(reply, payload);
    flush();
}

void MqttCommands::flush() {
    while (!pending_.empty()) {
        const auto& [reply, payload] = pending_.front();
        // A false return leaves the reply at the front for the next connected() or ready(). It is
        // removed only once taken, since reply and payload refer into the queue.
        if (!mqtt_.publish(reply.topic, payload, config_.mqtt.qos, false, reply.correlation)) return;
        pending_.pop_front();
    }
}
