// SPDX-License-Identifier: Apache-2.0
#include "bridge/mqttclient.h"

#include "bridge/bridgelog.h"

#include <QElapsedTimer>
#include <QTimer>

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {
constexpr int kFirstRetryMs = 250;
constexpr int kMaxRetryMs = 10000;
constexpr int kConnectLimitMs = 10000; // a broker that swallows the connect is given up on
// A connection that dies sooner than this after CONNACK does not reset the pause: a broker that
// closes on something we send would otherwise be reconnected four times a second.
constexpr qint64 kStableMs = 5000;
// A broker closes on a message it will not take as soon as it reads it; one that goes later with
// the message unacknowledged was stopped or ended, which says nothing about the message.
constexpr qint64 kClosesOnItMs = 2000;

std::string Lowered(const char* text) {
    std::string s = text ? text : "";
    if (!s.empty()) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
    return s;
}

// libmosquitto returns its own codes (small numbers) and hands on the broker's reason codes (0x80
// and up) in the same argument.
bool IsReasonCode(int rc) {
    return rc >= MQTT_RC_UNSPECIFIED;
}
// A refused connection in the words of MQTT 3.1.1 where it has them, as the log said before MQTT 5.
std::string ConnackText(int rc) {
    switch (rc) {
    case MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION:
        return mosquitto_connack_string(1);
    case MQTT_RC_CLIENTID_NOT_VALID:
        return mosquitto_connack_string(2);
    case MQTT_RC_SERVER_UNAVAILABLE:
    case MQTT_RC_SERVER_BUSY:
        return mosquitto_connack_string(3);
    case MQTT_RC_BAD_USERNAME_OR_PASSWORD:
        return mosquitto_connack_string(4);
    case MQTT_RC_NOT_AUTHORIZED:
        return mosquitto_connack_string(5);
    default:
        return IsReasonCode(rc) ? Lowered(mosquitto_reason_string(rc)) : mosquitto_connack_string(rc);
    }
}

// The bytes of a PUBLISH packet as the broker counts them against its largest packet.
std::size_t PacketSize(const std::string& topic, qsizetype payload, int qos, int protocol) {
    const std::size_t rest = 2 + topic.size() + (qos > 0 ? 2 : 0) + static_cast<std::size_t>(payload) +
                             (protocol == MQTT_PROTOCOL_V5 ? 1 : 0);
    std::size_t lengthBytes = 1;
    for (std::size_t n = rest; n >= 128; n /= 128)
        ++lengthBytes;
    return 1 + lengthBytes + rest;
}
} // namespace

MqttClient::MqttClient(const MqttConfig& config, std::string willTopic, QByteArray willPayload,
                       QObject* parent)
    : QObject(parent), config_(config), willTopic_(std::move(willTopic)),
      willPayload_(std::move(willPayload)), willQos_(config.qos), protocol_(config.protocol) {
    static const bool initialised = [] {
        mosquitto_lib_init();
        return true;
    }();
    (void)initialised;
    misc_.setInterval(1000);
    connect(&misc_, &QTimer::timeout, this, [this] {
        if (socket_ < 0) return;
        handleRc(mosquitto_loop_misc(mosq_), "keep-alive");
        if (mosq_) updateWrite();
    });
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &MqttClient::attempt);
}

MqttClient::~MqttClient() {
    unwatchSocket();
    if (mosq_) mosquitto_destroy(mosq_);
}

std::string MqttClient::brokerName() const {
    return "broker " + config_.host + ":" + std::to_string(config_.port);
}

void MqttClient::setWill(std::string topic, QByteArray payload, int qos, bool retain) {
    willTopic_ = std::move(topic);
    willPayload_ = std::move(payload);
    willQos_ = qos;
    willRetain_ = retain;
}

bool MqttClient::setup(std::string& error) {
    mosquitto* m = create(error);
    if (m) mosquitto_destroy(m); // every connection makes its own; this one only checks the settings
    return m != nullptr;
}

mosquitto* MqttClient::create(std::string& error) {
    mosquitto* m = mosquitto_new(config_.clientId.c_str(), true, this);
    if (!m) {
        error = "cannot create the MQTT client";
        return nullptr;
    }
    const auto fail = [&](const std::string& what, int rc) {
        error = what + ": " + mosquitto_strerror(rc);
        mosquitto_destroy(m);
        return nullptr;
    };
    // A frame leaves at once, not once the broker acknowledged the one before (Nagle's delay).
    mosquitto_int_option(m, MOSQ_OPT_TCP_NODELAY, 1);
    int rc = mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, protocol_);
    if (rc != MOSQ_ERR_SUCCESS) return fail("MQTT protocol version refused", rc);
    if (!config_.tlsCa.empty() || !config_.tlsCert.empty()) {
        rc = mosquitto_tls_set(m, config_.tlsCa.empty() ? nullptr : config_.tlsCa.c_str(), nullptr,
                               config_.tlsCert.empty() ? nullptr : config_.tlsCert.c_str(),
                               config_.tlsKey.empty() ? nullptr : config_.tlsKey.c_str(), nullptr);
        if (rc != MOSQ_ERR_SUCCESS) return fail("TLS files refused", rc);
    }
    if (!config_.username.empty()) {
        rc = mosquitto_username_pw_set(m, config_.username.c_str(),
                                       config_.password.empty() ? nullptr : config_.password.c_str());
        if (rc != MOSQ_ERR_SUCCESS) return fail("user name refused", rc);
    }
    rc = mosquitto_will_set(m, willTopic_.c_str(), static_cast<int>(willPayload_.size()),
                            willPayload_.constData(), willQos_, willRetain_);
    if (rc != MOSQ_ERR_SUCCESS) return fail("last will refused", rc);
    mosquitto_connect_v5_callback_set(m, &MqttClient::OnConnect);
    mosquitto_disconnect_v5_callback_set(m, &MqttClient::OnDisconnect);
    mosquitto_publish_v5_callback_set(m, &MqttClient::OnPublish);
    mosquitto_log_callback_set(m, &MqttClient::OnLog);
    mosquitto_message_v5_callback_set(m, &MqttClient::OnMessage);
    // The window bounds what we hand over; the library may send all of it (the broker's receive
    // maximum permitting) and queues nothing of its own beyond it.
    mosquitto_max_inflight_messages_set(m, static_cast<unsigned>(kWindow));
    return m;
}

void MqttClient::start() {
    stopping_ = false;
    attempt();
}

void MqttClient::attempt() {
    if (connected_ || attempting_ || stopping_) return;
    retire();
    emit attempting();
    std::string error;
    mosquitto* m = create(error);
    if (!m) {
        lose(error);
        return;
    }
    tlsError_.clear();
    attempting_ = true;
    const quint64 id = ++attempts_;
    connect_.start(m, config_.host, config_.port, config_.keepalive,
                   [this, id](mosquitto* c, int rc, int error) { connectEnded(c, rc, error, id); });
    // A lookup that does not end (a resolver module that hangs) is waited for on its one thread, told
    // once: a second thread would hang the same way. Sensors and Modbus go on; a stop leaves it.
    QTimer::singleShot(kConnectLimitMs, this, [this, id] {
        if (id != attempts_ || !attempting_ || stopping_ || !connect_.running() || lookupTold_) return;
        lookupTold_ = true;
        BridgeLog(brokerName() + ": the name lookup has not ended after " +
                  std::to_string(kConnectLimitMs / 1000) + " s; waiting for it");
    });
}

void MqttClient::connectEnded(mosquitto* client, int rc, int error, quint64 id) {
    if (id != attempts_ || stopping_) {
        mosquitto_destroy(client); // given up on while its lookup ran
        return;
    }
    mosq_ = client;
    lookupTold_ = false;
    if (rc != MOSQ_ERR_SUCCESS) {
        errno = error;
        attempting_ = false;
        lose(failureText(rc, "cannot connect to " + config_.host + ":" + std::to_string(config_.port)));
        return;
    }
    watchSocket();
    updateWrite();
    misc_.start();
    QTimer::singleShot(kConnectLimitMs, this, [this, id] {
        if (!connected_ && attempting_ && id == attempts_ && !stopping_)
            lose("no answer from " + config_.host + ":" + std::to_string(config_.port));
    });
}

void MqttClient::retire() {
    unwatchSocket();
    if (!mosq_) return;
    // Its copies must never go out again. Destroyed from the loop: we may be inside its callback.
    mosquitto* m = std::exchange(mosq_, nullptr);
    QTimer::singleShot(0, [m] { mosquitto_destroy(m); });
}

void MqttClient::watchSocket() {
    const int s = mosquitto_socket(mosq_);
    if (s == socket_) return;
    unwatchSocket();
    if (s < 0) return;
    socket_ = s;
    read_ = std::make_unique<QSocketNotifier>(s, QSocketNotifier::Read);
    write_ = std::make_unique<QSocketNotifier>(s, QSocketNotifier::Write);
    connect(read_.get(), &QSocketNotifier::activated, this, &MqttClient::onReadable);
    connect(write_.get(), &QSocketNotifier::activated, this, &MqttClient::onWritable);
}

void MqttClient::unwatchSocket() {
    // Called from the notifiers' own signals too: they go once control is back in the loop.
    for (auto* n : {&read_, &write_})
        if (*n) {
            (*n)->setEnabled(false);
            (*n).release()->deleteLater();
        }
    socket_ = -1;
}

void MqttClient::updateWrite() {
    if (!mosq_) return;
    if (mosquitto_socket(mosq_) != socket_) watchSocket();
    if (write_) write_->setEnabled(mosquitto_want_write(mosq_));
}

void MqttClient::onReadable() {
    if (!mosq_ || socket_ < 0) return;
    handleRc(mosquitto_loop_read(mosq_, 1), "read");
    updateWrite();
    refill();
}

void MqttClient::onWritable() {
    if (!mosq_ || socket_ < 0) return;
    handleRc(mosquitto_loop_write(mosq_, 1), "write");
    updateWrite();
    // A QoS 0 message leaves the window once written: nothing is read for it.
    refill();
}

void MqttClient::refill() {
    // Once per read or write, not per message: what was freed goes to the waiting senders.
    if (full_ && connected_ && unacked_.size() < kWindow) {
        full_ = false;
        emit ready();
    }
}

void MqttClient::handleRc(int rc, const char* what) {
    if (rc == MOSQ_ERR_SUCCESS || socket_ < 0) return;
    lose(failureText(rc, what));
}

// Call it straight after the failing library call, while errno still belongs to it. For TLS the
// return code says little, so the reason comes from tlsError_, which OnLog fills and attempt()
// clears.
std::string MqttClient::failureText(int rc, const std::string& what) const {
    if (rc == MOSQ_ERR_ERRNO) return what + ": " + std::strerror(errno);
    if (rc != MOSQ_ERR_TLS) return what + ": " + mosquitto_strerror(rc);
    // "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed": the last part.
    std::string reason =
        tlsError_.substr(tlsError_.rfind(':') == std::string::npos ? 0 : tlsError_.rfind(':') + 1);
    if (reason.empty()) reason = "the handshake failed";
    std::string hint;
    if (reason.find("certificate verify failed") != std::string::npos)
        hint = "; the broker's certificate is not signed by the CA of tls_ca (" + config_.tlsCa + ")";
    else if (reason.find("alert") != std::string::npos ||
             reason.find("certificate required") != std::string::npos)
        hint = "; the broker refused our certificate (tls_cert " + config_.tlsCert + ")";
    return "TLS: " + reason + hint;
}

void MqttClient::lose(const std::string& why) {
    const bool was = connected_;
    const bool shortLived = was && since_.elapsed() < kStableMs;
    connected_ = false;
    attempting_ = false;
    full_ = false;
    if (shortLived && !stopping_ && probing_) findRefused();
    // A 3.1.1 broker gives no reason: what a short connection left goes out one at a time on the
    // next, so that a close with one message on the way names that message.
    if (was) probing_ = shortLived && !stopping_ && protocol_ == MQTT_PROTOCOL_V311;
    // What the broker did not acknowledge goes out again on the next connection, QoS 0 not.
    for (auto& [mid, m] : unacked_)
        if (m.qos > 0) resend_.push_back(std::move(m));
    unacked_.clear();
    std::sort(resend_.begin(), resend_.end(),
              [](const Unacked& a, const Unacked& b) { return a.order < b.order; });
    unwatchSocket();
    misc_.stop();
    retire();
    if (was) {
        if (!shortLived) retryMs_ = 0;
        // A broker that keeps closing soon after CONNACK for the same reason is told of once.
        quiet_ = shortLived && why == lastLoss_;
        if (!quiet_)
            BridgeLog(brokerName() + (stopping_ ? ": disconnected" : ": connection lost (" + why + ")"));
        lastLoss_ = why;
        lastComplaint_.clear();
        emit disconnected();
    } else if (!stopping_ && why != lastComplaint_ && !lastComplaint_.starts_with("broker refused")) {
        BridgeLog(brokerName() + ": " + why + "; retrying");
        lastComplaint_ = why;
    }
    if (stopping_) {
        if (!was) emit disconnected();
        return;
    }
    retryLater();
}

void MqttClient::findRefused() {
    // Probing, only one message was on the way: if the broker closed right after it, it was the one
    // it will not take (a broker acknowledges what it took before it reads on; mosquitto does).
    if (unacked_.size() != 1 || probeSent_.elapsed() >= kClosesOnItMs) return;
    const auto it = unacked_.begin();
    const Unacked& m = it->second;
    if (m.qos == 0) return;
    // Its size is what the broker refuses: anything as large goes the same way from now on (a
    // parameter set comes again with each connection, a frame with each read).
    const std::size_t size = PacketSize(m.topic, m.payload.size(), m.qos, protocol_);
    closesAt_ = closesAt_ ? std::min(closesAt_, size) : size;
    refused(m.topic, m.payload.size(), closesText());
    unacked_.erase(it);
}

void MqttClient::probeNext() {
    while (probing_ && unacked_.empty() && !resend_.empty()) {
        Unacked m = std::move(resend_.front());
        resend_.erase(resend_.begin());
        probeSent_.start();
        if (!send(m.topic, m.payload, m.qos, m.retain, m.order, m.correlation)) {
            resend_.insert(resend_.begin(), std::move(m));
            return;
        }
    }
    if (!probing_ || !resend_.empty() || !unacked_.empty()) return;
    probing_ = false; // every message the last connection left was taken: on at full pace
    if (std::exchange(full_, false)) emit ready();
}

std::string MqttClient::closesText() const {
    return "the broker closes the connection on it (MQTT 3.1.1 gives no reason): messages of " +
           std::to_string(closesAt_) + " bytes or more";
}

void MqttClient::retryLater() {
    // A second report of the same failure must not double the delay again.
    if (retry_.isActive()) return;
    // Successive failures wait 250, 500, 1000, 2000, 4000 and 8000 ms, then 10000 each time, since
    // 16000 is over the limit; OnConnect sets it back to 0.
    retryMs_ = retryMs_ ? std::min(retryMs_ * 2, kMaxRetryMs) : kFirstRetryMs;
    retry_.start(retryMs_);
}

void MqttClient::stop() {
    stopping_ = true;
    retry_.stop();
    if (connected_) {
        mosquitto_disconnect(mosq_);
        updateWrite();
    } else {
        attempting_ = false; // a connect still running is dropped when it ends
        unwatchSocket();
        QTimer::singleShot(0, this, [this] { emit disconnected(); });
    }
}

bool MqttClient::publish(const std::string& topic, const QByteArray& payload, int qos, bool retain) {
    if (!connected_) return false;
    if (probing_ || unacked_.size() >= kWindow) {
        full_ = true;
        return false;
    }
    return send(topic, payload, qos, retain, 0);
}

bool MqttClient::publish(const std::string& topic, const QByteArray& payload, int qos, bool retain,
                         const QByteArray& correlation) {
    if (!connected_) return false;
    if (probing_ || unacked_.size() >= kWindow) {
        full_ = true;
        return false;
    }
    return send(topic, payload, qos, retain, 0, correlation);
}

bool MqttClient::send(const std::string& topic, const QByteArray& payload, int qos, bool retain,
                      quint64 order, const QByteArray& correlation) {
    if (closesAt_ && PacketSize(topic, payload.size(), qos, protocol_) >= closesAt_) {
        refused(topic, payload.size(), closesText());
        return true;
    }
    int mid = 0;
    // A QoS 0 message written at once is told as published before the call returns.
    publishing_ = true;
    writtenAtOnce_ = false;
    mosquitto_property* props = nullptr;
    if (!correlation.isEmpty() && protocol_ == MQTT_PROTOCOL_V5)
        mosquitto_property_add_binary(&props, MQTT_PROP_CORRELATION_DATA, correlation.constData(),
                                      static_cast<uint16_t>(correlation.size()));
    const int rc = mosquitto_publish_v5(mosq_, &mid, topic.c_str(), static_cast<int>(payload.size()),
                                        payload.constData(), qos, retain, props);
    mosquitto_property_free_all(&props);
    publishing_ = false;
    if (rc == MOSQ_ERR_OVERSIZE_PACKET) {
        refused(topic, payload.size(),
                "larger than the " + std::to_string(largestPacket_) + " bytes the broker takes");
        return true;
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        handleRc(rc, "publish");
        return false;
    }
    if (!writtenAtOnce_)
        unacked_[mid] = Unacked{order ? order : ++handedOver_, topic, payload, qos, retain, correlation};
    updateWrite();
    return true;
}

void MqttClient::refused(const std::string& topic, qsizetype bytes, const std::string& reason) {
    if (!told_.insert(reason).second) return;
    BridgeLog(brokerName() + ": " + topic + " (" + std::to_string(bytes) + " bytes) refused, " + reason +
                  "; such messages are dropped",
              LogPriority::Warning);
}

void MqttClient::OnConnect(mosquitto*, void* p, int rc, int, const mosquitto_property* props) {
    static_cast<MqttClient*>(p)->onConnack(rc, props);
}

void MqttClient::onConnack(int rc, const mosquitto_property* props) {
    if (rc == MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION && protocol_ == MQTT_PROTOCOL_V5) {
        // A broker of MQTT 3.1.1 only: it closes where an MQTT 5 broker would say no, and the pause
        // that grows for connections that die soon is all we have then.
        protocol_ = MQTT_PROTOCOL_V311;
        BridgeLog(brokerName() + ": speaks MQTT 3.1.1 only; what it refuses is not told");
        retryMs_ = 0;
        return;
    }
    if (rc != 0) {
        // Told once: a wrong password stays wrong until someone changes it, and we keep trying.
        const std::string why = "broker refused the connection: " + ConnackText(rc);
        if (why != lastComplaint_) {
            BridgeLog(brokerName() + ": " + why + "; retrying");
            lastComplaint_ = why;
        }
        return; // the library closes the line; the loss that follows schedules the retry
    }
    largestPacket_ = 0;
    mosquitto_property_read_int32(props, MQTT_PROP_MAXIMUM_PACKET_SIZE, &largestPacket_, false);
    connected_ = true;
    attempting_ = false;
    since_.start();
    lastComplaint_.clear();
    if (!quiet_) BridgeLog(brokerName() + ": connected as " + config_.clientId);
    for (const std::string& pattern : subscriptions_)
        mosquitto_subscribe(mosq_, nullptr, pattern.c_str(), 1);
    // What the last connection left unacknowledged goes first, each in its old place.
    if (probing_) {
        probeNext();
        if (!connected_) return; // lost again on the way
    } else {
        std::vector<Unacked> again = std::move(resend_);
        resend_.clear();
        for (std::size_t i = 0; i < again.size(); ++i) {
            if (!send(again[i].topic, again[i].payload, again[i].qos, again[i].retain, again[i].order,
                      again[i].correlation)) {
                resend_.insert(resend_.end(), std::make_move_iterator(again.begin() + static_cast<long>(i)),
                               std::make_move_iterator(again.end()));
                if (!connected_) return; // lost again on the way
                break;
            }
        }
    }
    emit connected();
}

void MqttClient::OnDisconnect(mosquitto*, void* p, int rc, const mosquitto_property*) {
    auto* self = static_cast<MqttClient*>(p);
    if (self->socket_ < 0 && !self->connected_) {
        if (self->stopping_) emit self->disconnected();
        return;
    }
    if (rc == 0)
        self->lose("closed");
    else if (IsReasonCode(rc))
        self->lose("the broker said: " + Lowered(mosquitto_reason_string(rc)));
    else
        self->lose("lost: " + std::string(mosquitto_strerror(rc)));
}

void MqttClient::OnLog(mosquitto*, void* p, int level, const char* text) {
    // Only OpenSSL's reasons are kept: the library says nothing else we do not already report.
    if ((level & MOSQ_LOG_ERR) && std::strncmp(text, "OpenSSL Error", 13) == 0)
        static_cast<MqttClient*>(p)->tlsError_ = text;
}

void MqttClient::OnMessage(mosquitto*, void* p, const mosquitto_message* m, const mosquitto_property* props) {
    MqttRequest r;
    r.topic = m->topic;
    r.payload = QByteArray(static_cast<const char*>(m->payload), m->payloadlen);
    r.retained = m->retain;
    char* response = nullptr;
    if (mosquitto_property_read_string(props, MQTT_PROP_RESPONSE_TOPIC, &response, false)) {
        r.responseTopic = response;
        free(response);
    }
    void* data = nullptr;
    uint16_t length = 0;
    if (mosquitto_property_read_binary(props, MQTT_PROP_CORRELATION_DATA, &data, &length, false)) {
        r.correlation = QByteArray(static_cast<const char*>(data), length);
        free(data);
    }
    emit static_cast<MqttClient*>(p)->received(r);
}

void MqttClient::OnPublish(mosquitto*, void* p, int mid, int reason, const mosquitto_property*) {
    auto* self = static_cast<MqttClient*>(p);
    const auto it = self->unacked_.find(mid);
    if (it == self->unacked_.end()) {
        // Inside publish: the one being handed over, not yet noted.
        if (self->publishing_) self->writtenAtOnce_ = true;
        return;
    }
    // A refusal in the PUBACK (too large, not authorised, quota): sending it again would not help.
    if (IsReasonCode(reason))
        self->refused(it->second.topic, it->second.payload.size(),
                      "the broker said: " + Lowered(mosquitto_reason_string(reason)));
    self->unacked_.erase(it);
    self->probeNext();
}

std::string MqttClient::down() const {
    if (connected_) return {};
    return "not connected to the broker " + config_.host + ":" + std::to_string(config_.port);
}

void MqttClient::drainAndStop(std::function<bool()> handedOver, std::function<void()> done) {
    auto* wait = new QTimer(this);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto finished = std::make_shared<bool>(false);
    auto finish = [done = std::move(done), finished] {
        if (std::exchange(*finished, true)) return;
        done();
    };
    connect(this, &MqttClient::disconnected, this, finish);
    connect(wait, &QTimer::timeout, this, [this, wait, clock, finish, handedOver = std::move(handedOver)] {
        if ((!handedOver() || unacknowledged() > 0) && connected_ && clock->elapsed() < 5000) return;
        wait->stop();
        wait->deleteLater();
        if (!connected_) {
            finish();
            return;
        }
        stop();
        QTimer::singleShot(2000, this, finish);
    });
    wait->start(10);
}
