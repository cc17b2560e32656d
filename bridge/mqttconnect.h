// SPDX-License-Identifier: Apache-2.0
// The connect call of libmosquitto on a thread of its own. mosquitto_connect_async looks the broker's
// name up with getaddrinfo, which blocks for as long as the resolver takes (seconds when a name
// server does not answer); the TCP connect after it does not block. On the loop, a slow lookup would
// stop every sensor and every Modbus answer, so this one call leaves it: while it runs the loop does
// not touch the client, and the client comes back to the loop with the result.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>

struct mosquitto;

class MqttConnect {
public:
    using Done = std::function<void(mosquitto* client, int rc, int error)>;

    explicit MqttConnect(QObject* context) : context_(context) {}
    // A call still running is abandoned: its client is destroyed when it ends.
    ~MqttConnect();
    MqttConnect(const MqttConnect&) = delete;
    MqttConnect& operator=(const MqttConnect&) = delete;

    // done runs on the context's thread once the call ended (rc, and errno for MOSQ_ERR_ERRNO).
    void start(mosquitto* client, const std::string& host, int port, int keepalive, Done done);
    bool running() const;

    struct Call;

private:
    QObject* context_;
    std::shared_ptr<Call> call_;
};
