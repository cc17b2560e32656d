// SPDX-License-Identifier: Apache-2.0
#include "bridge/bridgestatus.h"

#include "bridge/payloads.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Builds the answers about a running bridge from the live sensors and outputs at each call;
// nothing is kept or changed here. BridgeHealthy makes the decision that HealthJson wraps, and
// Online is the shared test of a working sensor for both. SensorsJson and MetricsText read the
// sensors' links and frame counters directly. In the sensor list, an empty version or an invalid
// time becomes JSON null instead of an empty string.
QJsonValue Text(const std::string& s) {
    return s.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(s));
}

QJsonValue Time(const QDateTime& t) {
    return t.isValid() ? QJsonValue(QString::fromUtf8(IsoTime(t))) : QJsonValue();
}

const std::string& Name(const BridgeSensor& s) {
    return s.link->config().name;
}

// Polled and publishing: an engineering client beside the bridge does not stop that.
bool Online(const BridgeSensor& s) {
    return s.link->state() == "online" || s.link->state() == "engineering";
}

} // namespace

// The verdict is the emptiness of reason, so it is cleared first and every problem is appended
// with "; " between. With mqtt down for "timeout" and no sensor online it ends as "mqtt: timeout;
// no sensor online".
bool BridgeHealthy(const BridgeSensors& sensors, const BridgeOutputs& outputs, std::string& reason) {
    reason.clear();
    for (const auto& o : outputs)
        if (const std::string why = o->down(); !why.empty())
            reason += (reason.empty() ? "" : "; ") + std::string(o->name()) + ": " + why;
    // Stays false for an empty sensor list too, so a bridge without sensors is not healthy.
    bool online = false;
    for (const auto& s : sensors)
        online = online || Online(*s);
    if (!online) reason += (reason.empty() ? "" : "; ") + std::string("no sensor online");
    return reason.empty();
}

QByteArray HealthJson(const BridgeSensors& sensors, const BridgeOutputs& outputs) {
    std::string reason;
    QJsonObject o;
    // This call also fills reason, so it has to come before the test of reason below.
    o["status"] = BridgeHealthy(sensors, outputs, reason) ? "ok" : "down";
    if (!reason.empty()) o["reason"] = QString::fromStdString(reason);
    int online = 0;
    for (const auto& s : sensors)
        online += Online(*s);
    o["sensors"] = static_cast<int>(sensors.size());
    o["online"] = online;
    QJsonObject outs;
    for (const auto& out : outputs)
        outs[out->name()] = out->down().empty() ? "up" : "down";
    o["outputs"] = outs;
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray SensorsJson(const BridgeSensors& sensors, const std::vector<double>& rates) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QJsonArray list;
    for (const auto& s : sensors) {
        const SensorLink& l = *s->link;
        QJsonObject o;
        o["name"] = QString::fromStdString(Name(*s));
        o["address"] = QString::fromStdString(l.config().address.label());
        o["state"] = QString::fromStdString(l.state());
        o["since"] = Time(l.since());
        o["version"] = Text(l.version());
        o["frames"] = static_cast<qint64>(s->seq);
        // rates may be shorter than the sensor list; a sensor past its end shows 0.
        o["rate"] = s->index < rates.size() ? rates[s->index] : 0.0;
        // The frame's time is worked out backwards: 1500 ms elapsed at 12:00:10.000 gives
        // 12:00:08.500. The timer is read only when there is a frame, because elapsed() means
        // nothing on a timer that was never started.
        o["last_frame"] =
            s->latest
                ? QJsonValue(FrameObject(now.addMSecs(-s->sinceFrame.elapsed()), s->seq, *s->latest, l.si()))
                : QJsonValue();
        o["params_time"] = Time(s->paramsAt);
        list.append(o);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

std::string MetricsText(const BridgeSensors& sensors, const BridgeOutputs& outputs) {
    PromText out;
    // Writes one sample per sensor into the family opened last, so out.family() must come right
    // before each use.
    const auto each = [&](auto value) {
        for (const auto& s : sensors)
            out.sample({{"sensor", Name(*s)}}, value(*s));
    };
    out.family("hue3_bridge_sensor_frames_total", "counter", "Data frames read from the sensor.");
    each([](const BridgeSensor& s) { return static_cast<std::uint64_t>(s.seq); });
    out.family("hue3_bridge_sensor_exchanges_total", "counter",
               "Exchanges with the sensor by their result (every one that ended so far).");
    for (const auto& s : sensors)
        for (int k = 0; k < kExchangeStatusCount; ++k) {
            // The cast relies on the statuses being numbered from 0 to kExchangeStatusCount - 1
            // without gaps.
            const auto status = static_cast<ExchangeStatus>(k);
            const quint64 n = s->link->session().exchangesEnded(status);
            // Those that never happened stay out, but the count of the good ones is always there.
            if (n > 0 || status == ExchangeStatus::Complete)
                out.sample({{"sensor", Name(*s)}, {"result", ExchangeStatusText(status)}},
                           static_cast<std::uint64_t>(n));
        }
    out.family("hue3_bridge_sensor_reconnects_total", "counter",
               "Connections tried again after the sensor failed.");
    each([](const BridgeSensor& s) { return static_cast<std::uint64_t>(s.link->reconnects()); });
    out.family("hue3_bridge_sensor_state", "gauge", "1 for the state the sensor is in, 0 for the others.");
    // Every known state gets a sample, so a state that was left drops to 0 instead of keeping its
    // last 1. The comparison is of text, since state() is a std::string.
    for (const auto& s : sensors)
        for (const char* state : SensorLink::kStates)
            out.sample({{"sensor", Name(*s)}, {"state", state}},
                       static_cast<std::uint64_t>(s->link->state() == state));
    out.family("hue3_bridge_sensor_last_frame_age_seconds", "gauge",
               "Time since the sensor's last data frame (sensors with a frame only).");
    // Milliseconds to seconds: 2500 becomes 2.5. A sensor without a frame has no sample, since 0
    // would read as a fresh frame.
    for (const auto& s : sensors)
        if (s->latest)
            out.sample({{"sensor", Name(*s)}}, static_cast<double>(s->sinceFrame.elapsed()) / 1000.0);
    out.family("hue3_bridge_output_up", "gauge", "1 while the output works (connected, listening).");
    for (const auto& o : outputs)
        out.sample({{"output", o->name()}}, static_cast<std::uint64_t>(o->down().empty()));
    // The outputs' own families come last, after the loops above are done, because the text format
    // wants all samples of one metric together.
    for (const auto& o : outputs)
        o->metrics(out);
    return out.text();
}
