// SPDX-License-Identifier: Apache-2.0
#include "bridge/sparkplugoutput.h"

#include "bridge/bridgelog.h"
#include "bridge/promtext.h"
#include "bridge/sparkplugcommands.h"
#include "bridge/sparkplugmetrics.h"

#include <QDateTime>

namespace {

// Publishes the births, deaths and data of the node and its sensors over one MQTT connection and
// turns device commands into parameter writes. Each connection attempt gets a new will, and each
// connection made runs births(), after which only sensors marked born send data. These messages
// pass through send() into one queue, which flush() empties in order, giving each its seq when the
// client accepts it. The NDEATH of stop() goes past the queue. Incoming commands either repeat the
// births or go to the sensor's command engine.
uint64_t Now() {
    return static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch());
}

// A sensor in engineering state counts as alive too: it keeps its birth, and the change is told as
// state data.
bool Alive(const BridgeSensor& s) {
    return s.link->state() == "online" || s.link->state() == "engineering";
}

// Frames that wait for room in the client's window past this are dropped: the next frame is newer.
constexpr std::size_t kWaitingFramesPerSensor = 2;

MqttConfig WithClientId(MqttConfig c, const std::string& id) {
    c.clientId = id;
    return c;
}

} // namespace

// The order of the members matters: topic() reads config_ while mqtt_ is being built, and mqtt_
// takes mqttConfig_. The config, the access rules and the sensors are held by reference and must
// outlive this object. The will given here is replaced at the first attempt.
SparkplugOutput::SparkplugOutput(const MqttConfig& mqtt, const SparkplugConfig& config,
                                 const AccessConfig& access,
                                 const std::vector<std::unique_ptr<BridgeSensor>>& sensors, QObject* parent)
    : QObject(parent), mqttConfig_(WithClientId(mqtt, config.clientId)), config_(config), access_(access),
      sensors_(sensors), mqtt_(mqttConfig_, topic("NDEATH"), NodeDeath(Now(), 0)), devices_(sensors.size()) {
    // devices_ is addressed by the sensor's index, so each index must be below the number of
    // sensors.
    for (const auto& s : sensors_) {
        Device& d = devices_[s->index];
        const std::string& name = s->link->config().name;
        d.data = topic("DDATA", name);
        d.birth = topic("DBIRTH", name);
        d.death = topic("DDEATH", name);
    }
}

// Group G, type DDATA, node N and device S give spBv1.0/G/DDATA/N/S; without a device the topic
// ends at N, with no slash.
std::string SparkplugOutput::topic(const char* type, const std::string& device) const {
    std::string t = "spBv1.0/" + config_.group + "/" + type + "/" + config_.node;
    return device.empty() ? t : t + "/" + device;
}

bool SparkplugOutput::start(std::string& error) {
    // A new bdSeq for each connection's will; its NBIRTH says the same one.
    connect(&mqtt_, &MqttClient::attempting, this, [this] {
        // Starting from 255, the first attempt gets 0; after 255 it wraps to 0 again. An attempt
        // that fails uses up its number too.
        bdSeq_ = (bdSeq_ + 1) % 256;
        mqtt_.setWill(topic("NDEATH"), NodeDeath(Now(), bdSeq_), 1, false);
    });
    // The + stands for one topic level, so one subscription covers the commands to every device of
    // the node.
    mqtt_.subscribe({topic("NCMD"), topic("DCMD", "+")});
    if (!mqtt_.setup(error)) return false;
    connect(&mqtt_, &MqttClient::connected, this, &SparkplugOutput::births);
    connect(&mqtt_, &MqttClient::disconnected, this, [this] {
        // The broker told the host of the death; the next connection is born anew.
        waiting_.clear();
        // With born cleared, frame() and params() return early until birth() has run again.
        for (Device& d : devices_)
            d.born = false;
    });
    connect(&mqtt_, &MqttClient::ready, this, &SparkplugOutput::flush);
    connect(&mqtt_, &MqttClient::received, this, [this](const MqttRequest& m) {
        // A command kept by the broker is an old one: it would act on every connection.
        if (m.retained) {
            BridgeLog("sparkplug: " + m.topic + ": a retained command, ignored", LogPriority::Warning);
            return;
        }
        onCommand(m.topic, m.payload);
    });
    // Started last, when every handler is connected, so that no signal of the first connection is
    // missed.
    mqtt_.start();
    return true;
}

std::string SparkplugOutput::down() const {
    return mqtt_.down();
}

void SparkplugOutput::metrics(PromText& out) const {
    out.family("hue3_bridge_sparkplug_messages_total", "counter",
               "Sparkplug B messages handed to the broker (births, deaths, data).");
    out.sample({}, static_cast<std::uint64_t>(sent_));
    out.family("hue3_bridge_sparkplug_frames_dropped_total", "counter",
               "Frames not sent as Sparkplug data while the broker took messages slower than they came.");
    out.sample({}, static_cast<std::uint64_t>(droppedTotal_));
}

void SparkplugOutput::births() {
    // What waited was said before this birth, which replaces it.
    waiting_.clear();
    // Queued ahead of the device births, as it sets seq back to 0 and they count on from it.
    send(topic("NBIRTH"), NodeBirth(Now(), bdSeq_), false, true);
    for (const auto& s : sensors_) {
        // Cleared first, so a sensor that is not alive stays unborn and sends no data under the
        // new node birth.
        devices_[s->index].born = false;
        if (Alive(*s)) birth(*s);
    }
}

void SparkplugOutput::birth(const BridgeSensor& s) {
    Device& d = devices_[s.index];
    // The image is kept as the base of the next comparison in params() and for the names a device
    // command may use.
    d.image = s.link->image();
    d.born = true;
    send(d.birth, DeviceBirth(Now(), s.index, s.link->state(), s.link->version(), d.image, s.latest));
}

// Alive and unborn gives a birth, alive and born a state message, lost and born a death. A sensor
// that is lost and was never born gives nothing, as the host does not know it.
void SparkplugOutput::stateChanged(const BridgeSensor& s) {
    if (!mqtt_.isConnected() || stopping_) return;
    Device& d = devices_[s.index];
    const bool alive = Alive(s);
    if (alive && !d.born) {
        birth(s);
    } else if (alive) {
        send(d.data, DeviceState(Now(), s.index, s.link->state()));
    } else if (d.born) {
        d.born = false;
        send(d.death, DeviceDeath(Now()));
    }
}

// s.latest must hold the frame when this is called, as it is read without a check.
void SparkplugOutput::frame(const BridgeSensor& s, const DataWords&) {
    const Device& d = devices_[s.index];
    if (!d.born || stopping_) return;
    send(d.data, DeviceFrame(Now(), s.index, *s.latest), true);
}

void SparkplugOutput::params(const BridgeSensor& s, const ImageWords& image) {
    Device& d = devices_[s.index];
    if (!d.born || stopping_) return;
    // The row words' names follow the calculation mode: a new mode is a new birth.
    if (NamingOf(image) != NamingOf(d.image)) {
        birth(s);
        return;
    }
    // Compared before d.image is replaced, otherwise no word would ever differ. The new image is
    // kept even when there is nothing to send.
    QByteArray words = DeviceWords(Now(), s.index, d.image, image);
    d.image = image;
    if (!words.isEmpty()) send(d.data, std::move(words));
}

void SparkplugOutput::send(std::string topic, QByteArray packed, bool frame, bool nodeBirth) {
    if (!mqtt_.isConnected()) return; // the next connection starts with births
    // The limit counts all waiting messages but turns away only frames: with 3 sensors a frame is
    // dropped once 6 messages wait, while births, deaths, states and words still join the queue.
    if (frame && waiting_.size() >= kWaitingFramesPerSensor * sensors_.size()) {
        ++droppedTotal_;
        // Only the first drop of a run is logged here; flush() reports the number once the queue
        // is empty.
        if (dropped_++ == 0)
            BridgeLog("sparkplug: the broker takes frames slower than they come; dropping some",
                      LogPriority::Warning);
        return;
    }
    waiting_.push_back({std::move(topic), std::move(packed), frame, nodeBirth});
    flush();
}

void SparkplugOutput::flush() {
    while (!waiting_.empty()) {
        Message& m = waiting_.front();
        // A node birth goes out as 0, the next message as 1, and after 255 comes 0 again.
        const unsigned seq = m.nodeBirth ? 0 : seq_;
        // When the client refuses, the message stays in front and seq_ is unchanged, so the ready
        // signal sends it later under the same number. m.packed itself never gets a seq.
        if (!mqtt_.publish(m.topic, WithSeq(m.packed, seq), 0, false)) return;
        seq_ = (seq + 1) % 256;
        ++sent_;
        waiting_.pop_front();
    }
    if (dropped_) {
        BridgeLog("sparkplug: " + std::to_string(dropped_) + " frames dropped while the broker was slow");
        dropped_ = 0;
    }
}

void SparkplugOutput::onCommand(const std::string& topic, const QByteArray& payload) {
    // What follows this prefix is the device's name. The parameter topic hides the method, hence
    // this->.
    const std::string devices = this->topic("DCMD") + "/";
    if (topic.starts_with(devices)) return onDeviceCommand(topic, topic.substr(devices.size()), payload);
    std::vector<SparkplugCommandMetric> metrics;
    if (!ReadSparkplugMetrics(payload, metrics)) {
        BridgeLog("sparkplug: " + topic + ": no Sparkplug B payload, ignored", LogPriority::Warning);
        return;
    }
    for (const SparkplugCommandMetric& m : metrics) {
        // The metric may come with its name or with the alias alone. It has to carry true; false,
        // the value the birth itself shows, asks for nothing.
        const bool rebirth = m.name == kRebirthMetric || (m.name.empty() && m.alias == kRebirthAlias);
        if (rebirth && m.boolean.value_or(false)) {
            BridgeLog("sparkplug: rebirth asked for by " + topic);
            births();
            return;
        }
    }
    BridgeLog("sparkplug: " + topic + ": no command the node knows, ignored");
}

void SparkplugOutput::onDeviceCommand(const std::string& topic, const std::string& device,
                                      const QByteArray& payload) {
    BridgeSensor* s = nullptr;
    for (const auto& candidate : sensors_)
        if (candidate->link->config().name == device) s = candidate.get();
    if (!s) {
        BridgeLog("sparkplug: " + topic + ": no sensor " + device + ", ignored", LogPriority::Warning);
        return;
    }
    const CommandRequest request{"sparkplug", "set params"};
    std::vector<SparkplugCommandMetric> metrics;
    if (!ReadSparkplugMetrics(payload, metrics))
        return s->commands->refuse(request, "not a Sparkplug B payload");
    // The names the host learnt from the device's last birth.
    const RowNaming naming = NamingOf(devices_[s->index].born ? devices_[s->index].image : s->link->image());
    std::vector<WordValue> words;
    std::string error;
    if (!DeviceCommandWords(metrics, s->index, naming, words, error))
        return s->commands->refuse(request, error);
    // An empty text means that the write is allowed; otherwise the text is the reason for refusing
    // it.
    if (error = access_.mqttDenied(request.store); !error.empty()) return s->commands->refuse(request, error);
    // The words read back follow as data once the link has them; the outcome is reported by the engine.
    s->commands->write(
        request,
        [words](const ImageWords&, ImageWords& target, std::string&) {
            ApplyWords(words, target);
            return true;
        },
        [](const CommandOutcome&) {});
}

void SparkplugOutput::stop(std::function<void()> done) {
    // Set first: from here on state changes, frames and parameters add nothing to the queue.
    stopping_ = true;
    if (!mqtt_.isConnected()) {
        done();
        return;
    }
    // A clean disconnect leaves the will unsaid: the node says its death itself, once the client has
    // room for it.
    flush();
    // What the client had no room for is given up, so no data follows the death.
    waiting_.clear();
    // Shared by all copies of the lambda: once the NDEATH is accepted, a further call returns true
    // without publishing it twice. It carries the bdSeq of the NBIRTH, as the will does, and no
    // seq.
    auto said = std::make_shared<bool>(false);
    mqtt_.drainAndStop(
        [this, said] {
            if (!*said && mqtt_.isConnected())
                *said = mqtt_.publish(topic("NDEATH"), NodeDeath(Now(), bdSeq_), 1, false);
            return *said;
        },
        std::move(done));
}
