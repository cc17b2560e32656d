// SPDX-License-Identifier: Apache-2.0
// The broker connection: a libmosquitto client driven by the Qt event loop. Its socket is watched
// with QSocketNotifier (read always, write while the library has bytes to send) and its keep-alive
// work runs on a QTimer. We start no mosquitto thread: every callback then runs on the one thread
// that also owns the sensor sessions and the frame queues, so none of them needs a lock and a
// publish from a sensor's frame is a plain call. Only the connect call, whose name lookup blocks,
// runs on a thread of its own (MqttConnect).
//
// A refused message is dropped with the reason logged once, so it never holds up the others. In
// MQTT 5 the broker says what it refuses: its largest packet in CONNACK (libmosquitto then refuses a
// larger publish at once), a refused message in its PUBACK, its reason in DISCONNECT; a broker of
// 3.1.1 only is then spoken to in 3.1.1. In 3.1.1 (the default: see MqttConfig::protocol) a broker
// closes on what it will not take, and the message is found from what was outstanding.
#pragma once

#include "bridge/bridgeconfig.h"
#include "bridge/mqttconnect.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <QElapsedTimer>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct mosquitto;
struct mqtt5__property;
typedef struct mqtt5__property mosquitto_property;

// A message received on a subscribed topic; under MQTT 5 with the sender's response topic and
// correlation data when it gave them.
struct MqttRequest {
    std::string topic;
    QByteArray payload;
    bool retained = false;
    std::string responseTopic;
    QByteArray correlation;
};

class MqttClient : public QObject {
    Q_OBJECT
public:
    // The will is set on every connection: the broker publishes it (retained) when we vanish.
    MqttClient(const MqttConfig& config, std::string willTopic, QByteArray willPayload,
               QObject* parent = nullptr);
    ~MqttClient() override;

    // The will of the next connections (in place of the constructor's, which is retained at the
    // configured qos). Set from attempting() it is the will of that very connection.
    void setWill(std::string topic, QByteArray payload, int qos, bool retain);

    // Sets up the client (TLS, user name, will). False with the reason.
    bool setup(std::string& error);
    // Connects, and keeps reconnecting after a loss or a refusal with a growing pause.
    void start();
    // Sends DISCONNECT once what was handed over left; disconnected() follows.
    void stop();
    // The end of a clean stop: waits, checking every 10 ms for at most 5 s, until handedOver() is
    // true (it may hand the last messages over itself) and the broker acknowledged everything, then
    // stops; done() once, when the connection ended or 2 s after the DISCONNECT.
    void drainAndStop(std::function<bool()> handedOver, std::function<void()> done);

    bool isConnected() const { return connected_; }
    // Why the output on this client is down ("not connected to the broker HOST:PORT"); empty when up.
    std::string down() const;
    // Hands a message to the library; false when there is no connection, kWindow messages wait for
    // the broker, or what the last short connection left still goes out one at a time (nothing was
    // taken; ready() follows when there is room again). A message the
    // broker cannot take is taken and dropped.
    bool publish(const std::string& topic, const QByteArray& payload, int qos, bool retain);
    // Messages handed over and not yet acknowledged by the broker (QoS 0: not yet written), also
    // those kept from a lost connection for the next one.
    std::size_t unacknowledged() const { return unacked_.size() + resend_.size(); }
    // The same with the correlation data of the request it answers (MQTT 5; dropped under 3.1.1).
    bool publish(const std::string& topic, const QByteArray& payload, int qos, bool retain,
                 const QByteArray& correlation);

    // Subscribed at QoS 1 on every connection; what comes is told by received().
    void subscribe(std::vector<std::string> patterns) { subscriptions_ = std::move(patterns); }

    // What the library holds for us at most: while the broker is connected but stalled, the rest
    // waits in the senders' bounded queues.
    static constexpr std::size_t kWindow = 200;

signals:
    // A connection is about to be made (its will is taken now).
    void attempting();
    void connected();
    void disconnected();
    // Room in the window again after a publish was turned away for want of it.
    void ready();
    void received(const MqttRequest& message);

private:
    static void OnConnect(mosquitto*, void* self, int rc, int flags, const mosquitto_property* props);
    static void OnDisconnect(mosquitto*, void* self, int rc, const mosquitto_property* props);
    static void OnPublish(mosquitto*, void* self, int mid, int reason, const mosquitto_property* props);
    static void OnMessage(mosquitto*, void* self, const struct mosquitto_message* m,
                          const mosquitto_property* props);
    static void OnLog(mosquitto*, void* self, int level, const char* text);

    // A client of its own for each connection: the library then holds no copy of a message from the
    // last one, and only we resend, in order (the library's copies would follow ours and so arrive
    // twice and out of order).
    mosquitto* create(std::string& error);
    void attempt();
    void connectEnded(mosquitto* client, int rc, int error, quint64 attempt);
    void onConnack(int rc, const mosquitto_property* props);
    // A message the broker will not take: dropped, and the reason told once.
    void refused(const std::string& topic, qsizetype bytes, const std::string& reason);
    // At the end of a probing connection that died soon after CONNACK: the message it closed on.
    void findRefused();
    // Probing: the next message the last connection left, once the one before is acknowledged;
    // all of them taken, the window opens again.
    void probeNext();
    // Hands a message to the library under the given order (0: a new one).
    bool send(const std::string& topic, const QByteArray& payload, int qos, bool retain, quint64 order,
              const QByteArray& correlation = {});
    std::string closesText() const;
    // Lets go of the connection's client.
    void retire();
    void watchSocket();
    void unwatchSocket();
    void updateWrite();
    void onReadable();
    void onWritable();
    // ready() when a turned-away publish now finds room.
    void refill();
    void handleRc(int rc, const char* what);
    // The reason of a failed call, for the log: a TLS failure with what OpenSSL said and the
    // setting to look at, whichever step it surfaced in (so that a retry repeats it word for word).
    std::string failureText(int rc, const std::string& what) const;
    void lose(const std::string& why);
    void retryLater();
    std::string brokerName() const;

    MqttConfig config_;
    std::string willTopic_;
    QByteArray willPayload_;
    int willQos_;
    bool willRetain_ = true;
    mosquitto* mosq_ = nullptr;
    std::unique_ptr<QSocketNotifier> read_;
    std::unique_ptr<QSocketNotifier> write_;
    int socket_ = -1;
    QTimer misc_;
    QTimer retry_;
    int retryMs_ = 0;
    MqttConnect connect_{this};
    quint64 attempts_ = 0; // the connect call that counts; an older one's end is ignored
    bool connected_ = false;
    bool attempting_ = false;
    bool stopping_ = false;
    bool lookupTold_ = false;         // the lookup that does not end was logged
    bool full_ = false;               // a publish was turned away: ready() is owed
    QElapsedTimer since_;             // since the CONNACK of this connection
    std::string lastComplaint_;       // a refusal is logged once until it changes
    std::string lastLoss_;            // a connection that dies soon again for the same reason is not logged
    bool quiet_ = false;              // ... nor is its reconnect
    std::set<std::string> told_;      // refused messages' reasons already logged
    int protocol_;                    // the configured one; 3.1.1 when the broker speaks no other
    std::uint32_t largestPacket_ = 0; // the broker's, from its CONNACK (0: it did not say)
    std::size_t closesAt_ = 0;        // a packet size a 3.1.1 broker closed on (0: none seen)
    bool probing_ = false;            // one message on the way at a time (after a short connection)
    QElapsedTimer probeSent_;         // since the message on the way went out
    bool publishing_ = false;         // inside mosquitto_publish
    bool writtenAtOnce_ = false;      // ... which told the message as published already (QoS 0)
    std::string tlsError_;            // the library's last OpenSSL complaint on this attempt
    // What the broker has not acknowledged, by mid, with the order it was handed over in. After a
    // loss these go out again first, on the next connection's fresh client, ahead of anything newer.
    struct Unacked {
        quint64 order;
        std::string topic;
        QByteArray payload;
        int qos;
        bool retain;
        QByteArray correlation;
    };
    std::map<int, Unacked> unacked_;
    std::vector<Unacked> resend_;
    quint64 handedOver_ = 0;
    std::vector<std::string> subscriptions_;
};
