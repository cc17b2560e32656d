// The broker connection: one libmosquitto client driven by the Qt event loop. Its socket is watched
// with QSocketNotifier (read always, write while the library has bytes to send) and its keep-alive
// work runs on a QTimer. We start no mosquitto thread: every callback then runs on the one thread
// that also owns the sensor sessions and the frame queues, so none of them needs a lock and a
// publish from a sensor's frame is a plain call.
#pragma once

#include "bridge/bridgeconfig.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <map>
#include <memory>
#include <string>
#include <vector>

struct mosquitto;

class MqttClient : public QObject {
    Q_OBJECT
public:
    // The will is set on every connection: the broker publishes it (retained) when we vanish.
    MqttClient(const MqttConfig& config, std::string willTopic, QByteArray willPayload,
               QObject* parent = nullptr);
    ~MqttClient() override;

    // Sets up the client (TLS, user name, will). False with the reason.
    bool setup(std::string& error);
    // Connects, and keeps reconnecting after a loss or a refusal with a growing pause.
    void start();
    // Sends DISCONNECT once what was handed over left; disconnected() follows.
    void stop();

    bool isConnected() const { return connected_; }
    // Hands a message to the library; false when there is no connection (nothing was taken).
    bool publish(const std::string& topic, const QByteArray& payload, int qos, bool retain);
    // QoS 1 messages handed over and not yet acknowledged by the broker (also those kept from a
    // lost connection for the next one).
    std::size_t unacknowledged() const { return unacked_.size() + resend_.size(); }

signals:
    void connected();
    void disconnected();

private:
    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnDisconnect(mosquitto*, void* self, int rc);
    static void OnPublish(mosquitto*, void* self, int mid);
    static void OnLog(mosquitto*, void* self, int level, const char* text);

    bool create(std::string& error);
    void attempt();
    void watchSocket();
    void unwatchSocket();
    void updateWrite();
    void onReadable();
    void onWritable();
    void handleRc(int rc, const char* what);
    // The reason of a failed call, for the log: a TLS failure with what OpenSSL said and the
    // setting to look at, whichever step it surfaced in (so that a retry repeats it word for word).
    std::string failureText(int rc, const std::string& what) const;
    void lose(const std::string& why);
    void retryLater();

    MqttConfig config_;
    std::string willTopic_;
    QByteArray willPayload_;
    mosquitto* mosq_ = nullptr;
    std::unique_ptr<QSocketNotifier> read_;
    std::unique_ptr<QSocketNotifier> write_;
    int socket_ = -1;
    QTimer misc_;
    QTimer retry_;
    int retryMs_ = 0;
    bool everConnected_ = false;
    bool connected_ = false;
    bool attempting_ = false;
    bool stopping_ = false;
    std::string lastComplaint_; // a refusal is logged once until it changes
    std::string tlsError_;      // the library's last OpenSSL complaint on this attempt
    // What the broker has not acknowledged, by mid, with the order it was handed over in. After a
    // loss these go out again first, ahead of anything newer: the library's own copies would be
    // sent after our queue (after the connect callback) and so out of order, so each connection
    // gets a fresh client and we resend ourselves.
    struct Unacked {
        quint64 order;
        std::string topic;
        QByteArray payload;
        bool retain;
    };
    std::map<int, Unacked> unacked_;
    std::vector<Unacked> resend_;
    quint64 handedOver_ = 0;
    quint64 keepOrder_ = 0;
};
