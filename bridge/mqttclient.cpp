/*
 * Runs a libmosquitto client inside the Qt event loop, without a thread of its own: socket
 * notifiers and a one-second timer call the library's read, write and housekeeping steps. setup()
 * has to succeed before start(), which makes the first attempt. Failures from return codes,
 * callbacks and the connect limit meet in lose(), which stops the watching and schedules the next
 * attempt with a growing delay. Messages with QoS above 0 stay in unacked_ until acknowledged; a
 * loss moves them to resend_, and the next connection sends them in their first order before
 * connected() is emitted.
 */
#include "bridge/mqttclient.h"

#include "bridge/bridgelog.h"

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
constexpr int kFirstRetryMs = 250;
constexpr int kMaxRetryMs = 10000;
constexpr int kConnectLimitMs = 10000; // a broker that swallows the connect is given up on
} // namespace

MqttClient::MqttClient(const MqttConfig& config, std::string willTopic, QByteArray willPayload,
                       QObject* parent)
    : QObject(parent), config_(config), willTopic_(std::move(willTopic)),
      willPayload_(std::move(willPayload)) {
    static const bool initialised = [] {
        mosquitto_lib_init();
        return true;
    }();
    (void)initialised;
    // Nothing else calls the library while the line is quiet, so this tick lets it send pings and
    // notice a broker that stopped answering.
    misc_.setInterval(1000);
    connect(&misc_, &QTimer::timeout, this, [this] {
        if (socket_ < 0) return;
        handleRc(mosquitto_loop_misc(mosq_), "keep-alive");
        updateWrite();
    });
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &MqttClient::attempt);
}

MqttClient::~MqttClient() {
    unwatchSocket();
    if (mosq_) mosquitto_destroy(mosq_);
}

bool MqttClient::setup(std::string& error) {
    return create(error);
}

bool MqttClient::create(std::string& error) {
    unwatchSocket();
    if (mosq_) mosquitto_destroy(mosq_);
    // true asks for a clean session, so the broker keeps no session between connections; this
    // comes back as p in the static callbacks.
    mosq_ = mosquitto_new(config_.clientId.c_str(), true, this);
    if (!mosq_) {
        error = "cannot create the MQTT client";
        return false;
    }
    int rc = MOSQ_ERR_SUCCESS;
    if (!config_.tlsCa.empty() || !config_.tlsCert.empty()) {
        rc = mosquitto_tls_set(mosq_, config_.tlsCa.empty() ? nullptr : config_.tlsCa.c_str(), nullptr,
                               config_.tlsCert.empty() ? nullptr : config_.tlsCert.c_str(),
                               config_.tlsKey.empty() ? nullptr : config_.tlsKey.c_str(), nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            error = std::string("TLS files refused: ") + mosquitto_strerror(rc);
            return false;
        }
    }
    if (!config_.username.empty()) {
        rc = mosquitto_username_pw_set(mosq_, config_.username.c_str(),
                                       config_.password.empty() ? nullptr : config_.password.c_str());
        if (rc != MOSQ_ERR_SUCCESS) {
            error = std::string("user name refused: ") + mosquitto_strerror(rc);
            return false;
        }
    }
    // Has to be set before connecting, since the will travels in the CONNECT packet; true makes
    // the broker retain it.
    rc = mosquitto_will_set(mosq_, willTopic_.c_str(), static_cast<int>(willPayload_.size()),
                            willPayload_.constData(), config_.qos, true);
    if (rc != MOSQ_ERR_SUCCESS) {
        error = std::string("last will refused: ") + mosquitto_strerror(rc);
        return false;
    }
    mosquitto_connect_callback_set(mosq_, &MqttClient::OnConnect);
    mosquitto_disconnect_callback_set(mosq_, &MqttClient::OnDisconnect);
    mosquitto_publish_callback_set(mosq_, &MqttClient::OnPublish);
    mosquitto_log_callback_set(mosq_, &MqttClient::OnLog);
    // Room for a queue flushed after an outage; the broker acknowledges them in order.
    mosquitto_max_inflight_messages_set(mosq_, 200);
    return true;
}

void MqttClient::start() {
    stopping_ = false;
    attempt();
}

void MqttClient::attempt() {
    if (connected_ || stopping_) return;
    // The name lookup of connect_async blocks; the TCP connect does not. A broker given by address
    // (the usual case on a plant network) costs the loop nothing.
    tlsError_.clear();
    // Only the first call passes host, port and keep-alive; later ones reuse what the library
    // stored, even when the first attempt failed.
    const int rc = everConnected_ || attempting_ ? mosquitto_reconnect_async(mosq_)
                                                 : mosquitto_connect_async(mosq_, config_.host.c_str(),
                                                                           config_.port, config_.keepalive);
    attempting_ = true;
    everConnected_ = true; // the host is known to the library from here on
    if (rc != MOSQ_ERR_SUCCESS) {
        lose(failureText(rc, "cannot connect to " + config_.host + ":" + std::to_string(config_.port)));
        return;
    }
    watchSocket();
    updateWrite();
    misc_.start();
    // The timer is not cancelled, so it checks when it fires: a connection made, a stop or another
    // socket number since then makes it do nothing.
    QTimer::singleShot(kConnectLimitMs, this, [this, s = socket_] {
        if (!connected_ && socket_ == s && s >= 0 && !stopping_)
            lose("no answer from " + config_.host + ":" + std::to_string(config_.port));
    });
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
    if (mosquitto_socket(mosq_) != socket_) watchSocket();
    // A writable socket would fire without pause, so the write notifier is on only while the
    // library wants to write.
    if (write_) write_->setEnabled(mosquitto_want_write(mosq_));
}

void MqttClient::onReadable() {
    handleRc(mosquitto_loop_read(mosq_, 1), "read");
    updateWrite();
}

void MqttClient::onWritable() {
    handleRc(mosquitto_loop_write(mosq_, 1), "write");
    updateWrite();
}

void MqttClient::handleRc(int rc, const char* what) {
    if (rc == MOSQ_ERR_SUCCESS) return;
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
    // One failure can arrive twice, from OnDisconnect and from the return code of the same call:
    // only the first finds connected_ set and reports a lost connection.
    const bool was = connected_;
    connected_ = false;
    if (!unacked_.empty()) {
        for (auto& [mid, m] : unacked_)
            resend_.push_back(std::move(m));
        unacked_.clear();
        // Message ids say nothing about age, since a resent message gets a new one, so the order
        // number decides what goes first.
        std::sort(resend_.begin(), resend_.end(),
                  [](const Unacked& a, const Unacked& b) { return a.order < b.order; });
    }
    attempting_ = false;
    unwatchSocket();
    misc_.stop();
    if (was) {
        BridgeLog("broker " + config_.host + ":" + std::to_string(config_.port) +
                  (stopping_ ? ": disconnected" : ": connection lost (" + why + ")"));
        lastComplaint_.clear();
        emit disconnected();
    } else if (!stopping_ && why != lastComplaint_ && !lastComplaint_.starts_with("broker refused")) {
        BridgeLog("broker " + config_.host + ":" + std::to_string(config_.port) + ": " + why + "; retrying");
        lastComplaint_ = why;
    }
    if (stopping_) {
        if (!was) emit disconnected();
        return;
    }
    retryLater();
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
    // While connected, the DISCONNECT packet still has to go out, and OnDisconnect then leads to
    // lose(), which emits the signal. Otherwise the signal is put off to the loop, so that it does
    // not fire inside stop().
    if (connected_) {
        mosquitto_disconnect(mosq_);
        updateWrite();
    } else {
        unwatchSocket();
        QTimer::singleShot(0, this, [this] { emit disconnected(); });
    }
}

bool MqttClient::publish(const std::string& topic, const QByteArray& payload, int qos, bool retain) {
    // Refused without being kept: a message that gets false here is still the caller's to hold.
    if (!connected_) return false;
    int mid = 0;
    const int rc = mosquitto_publish(mosq_, &mid, topic.c_str(), static_cast<int>(payload.size()),
                                     payload.constData(), qos, retain);
    if (rc != MOSQ_ERR_SUCCESS) {
        handleRc(rc, "publish");
        return false;
    }
    // QoS 0 is never acknowledged, so it is not kept. keepOrder_ is 0 for a new message, which
    // then takes the next number.
    if (qos > 0) unacked_[mid] = Unacked{keepOrder_ ? keepOrder_ : ++handedOver_, topic, payload, retain};
    updateWrite();
    return true;
}

void MqttClient::OnConnect(mosquitto*, void* p, int rc) {
    auto* self = static_cast<MqttClient*>(p);
    if (rc != 0) {
        // Told once: a wrong password stays wrong until someone changes it, and we keep trying.
        const std::string why = std::string("broker refused the connection: ") + mosquitto_connack_string(rc);
        if (why != self->lastComplaint_) {
            BridgeLog("broker " + self->config_.host + ":" + std::to_string(self->config_.port) + ": " + why +
                      "; retrying");
            self->lastComplaint_ = why;
        }
        return; // the library closes the line; the loss that follows schedules the retry
    }
    // Set before the resending below, because publish() refuses while it is false.
    self->connected_ = true;
    self->attempting_ = false;
    self->retryMs_ = 0;
    self->lastComplaint_.clear();
    BridgeLog("broker " + self->config_.host + ":" + std::to_string(self->config_.port) + ": connected as " +
              self->config_.clientId);
    // What the last connection left unacknowledged goes first.
    std::vector<Unacked> again = std::move(self->resend_);
    self->resend_.clear();
    for (std::size_t i = 0; i < again.size(); ++i) {
        self->keepOrder_ = again[i].order; // a resent message keeps its place
        const bool sent = self->publish(again[i].topic, again[i].payload, self->config_.qos, again[i].retain);
        self->keepOrder_ = 0;
        // With orders 7, 8 and 9 and a failure at 8, lose() has put 7 back into resend_; 8 and 9
        // join it here, and the sort restores 7, 8, 9. connected() is not emitted.
        if (!sent) {
            self->resend_.insert(self->resend_.end(), again.begin() + static_cast<long>(i), again.end());
            std::sort(self->resend_.begin(), self->resend_.end(),
                      [](const Unacked& a, const Unacked& b) { return a.order < b.order; });
            return;
        }
    }
    emit self->connected();
}

void MqttClient::OnDisconnect(mosquitto*, void* p, int rc) {
    auto* self = static_cast<MqttClient*>(p);
    // lose() has already dealt with this line, so a late callback must not count as another loss;
    // during a stop the signal is still due.
    if (self->socket_ < 0 && !self->connected_) {
        if (self->stopping_) emit self->disconnected();
        return;
    }
    self->lose(rc == 0 ? "closed" : std::string("lost: ") + mosquitto_strerror(rc));
}

void MqttClient::OnLog(mosquitto*, void* p, int level, const char* text) {
    // Only OpenSSL's reasons are kept: the library says nothing else we do not already report.
    if ((level & MOSQ_LOG_ERR) && std::strncmp(text, "OpenSSL Error", 13) == 0)
        static_cast<MqttClient*>(p)->tlsError_ = text;
}

// Called for QoS 0 too, once the message is sent; such a message was not entered in unacked_.
void MqttClient::OnPublish(mosquitto*, void* p, int mid) {
    static_cast<MqttClient*>(p)->unacked_.erase(mid);
}
