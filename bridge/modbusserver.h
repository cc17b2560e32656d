// SPDX-License-Identifier: Apache-2.0
// Modbus TCP for the bridge: the listening socket and every client socket watched with
// QSocketNotifier in the event loop of the thread the server lives on. Nothing here waits for a
// client: each read takes what has come into the client's own buffer, a request is framed by its
// MBAP length, and one deadline from its first byte bounds it (libmodbus's receive would wait for
// every byte inside the loop, holding up every other client). UNITS give what is answered.
#pragma once

#include "bridge/bridgeconfig.h"
#include "bridge/modbuscounters.h"
#include "bridge/modbusframe.h"
#include "bridge/modbusregistermap.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

class ModbusServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kRegisters = kModbusRegisters;
    static constexpr int kRequestMs = 200;      // from a request's first byte to its last
    static constexpr int kIdleMs = 60000;       // a connection silent this long is dropped
    static constexpr int kAcceptPauseMs = 1000; // no new clients for this long when accept fails

    ModbusServer(const ModbusConfig& config, ModbusUnits units, QObject* parent = nullptr);
    ~ModbusServer() override;

    // Listens; false with the reason (address in use, ...).
    bool start(std::string& error);
    // Safe to read from any thread.
    const ModbusCounters& counters() const { return counters_; }

private:
    struct Client {
        std::unique_ptr<QSocketNotifier> notifier;
        std::unique_ptr<QTimer> deadline; // runs while part of a request is held
        ModbusFramer framer;
        QElapsedTimer lastRequest;
        std::string peer; // the client's address: who a write came from
    };

    void onConnection();
    void onReadable(int fd);
    void drop(int fd, const char* why);
    void dropIdle();
    void count(std::span<const uint8_t> request, std::size_t answerAt);

    ModbusConfig config_;
    ModbusUnits units_;
    int listenFd_ = -1;
    std::unique_ptr<QSocketNotifier> listen_;
    QTimer acceptPause_{this}; // children: they move to the server's thread with it
    std::map<int, Client> clients_;
    std::vector<uint8_t> answers_; // of one read, sent at once
    QTimer idle_{this};
    bool fullLogged_ = false;
    bool acceptLogged_ = false;
    ModbusCounters counters_;
};
