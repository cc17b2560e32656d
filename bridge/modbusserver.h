// Modbus TCP for the bridge: libmodbus does the protocol, we only decide what each request gets.
// The listening socket and every client socket are watched with QSocketNotifier in the bridge's own
// event loop. We chose this over a server thread: the register block of a unit is filled straight
// from the sensor's state at the moment the request is answered, so it is always current and never
// half-updated, and nothing the sensor links own needs a lock. The price is that a client that stops
// in the middle of a request holds the loop for the short receive timeout, and then it is dropped.
#pragma once

#include "bridge/bridgeconfig.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

struct _modbus;
struct _modbus_mapping_t;

class ModbusServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kRegisters = 14;         // one block per unit, from address 0
    static constexpr int kReceiveTimeoutMs = 200; // the most a stalling client can hold the loop
    static constexpr int kIdleMs = 60000;         // a connection silent this long is dropped

    // Fills the block of a unit; false when there is no such unit.
    using Fill = std::function<bool(int unit, uint16_t* block)>;

    ModbusServer(const ModbusConfig& config, Fill fill, QObject* parent = nullptr);
    ~ModbusServer() override;

    // Listens; false with the reason (address in use, ...).
    bool start(std::string& error);
    std::size_t clients() const { return clients_.size(); }

private:
    struct Client {
        std::unique_ptr<QSocketNotifier> notifier;
        QElapsedTimer lastRequest;
    };

    void onConnection();
    void onReadable(int fd);
    void drop(int fd, const char* why);
    void dropIdle();

    ModbusConfig config_;
    Fill fill_;
    _modbus* ctx_ = nullptr;
    _modbus_mapping_t* mapping_ = nullptr;
    int listenFd_ = -1;
    std::unique_ptr<QSocketNotifier> listen_;
    std::map<int, Client> clients_;
    QTimer idle_;
    bool fullLogged_ = false;
};
