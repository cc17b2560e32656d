// SPDX-License-Identifier: Apache-2.0
#include "bridge/mqttconnect.h"

#include <mosquitto.h>

#include <cerrno>
#include <mutex>
#include <thread>

struct MqttConnect::Call {
    std::mutex mutex;
    bool abandoned = false;
    bool ended = false;
    mosquitto* client = nullptr; // held here until the loop takes it back
    ~Call() {
        if (client) mosquitto_destroy(client);
    }
};

MqttConnect::~MqttConnect() {
    if (!call_) return;
    std::lock_guard lock(call_->mutex);
    call_->abandoned = true; // from here on the thread never touches context_
}

bool MqttConnect::running() const {
    if (!call_) return false;
    std::lock_guard lock(call_->mutex);
    return !call_->ended;
}

void MqttConnect::start(mosquitto* client, const std::string& host, int port, int keepalive, Done done) {
    auto call = std::make_shared<Call>();
    call->client = client;
    call_ = call;
    std::thread([call, host, port, keepalive, done = std::move(done), context = context_] {
        const int rc = mosquitto_connect_async(call->client, host.c_str(), port, keepalive);
        const int error = errno;
        std::lock_guard lock(call->mutex);
        call->ended = true;
        if (call->abandoned) return;
        // Posted under the lock: the context cannot go away in between, and a posted call to an
        // object destroyed later is dropped by Qt.
        QMetaObject::invokeMethod(
            context,
            [call, rc, error, done] {
                mosquitto* c = nullptr;
                {
                    std::lock_guard back(call->mutex);
                    std::swap(c, call->client);
                }
                done(c, rc, error);
            },
            Qt::QueuedConnection);
    }).detach();
}
