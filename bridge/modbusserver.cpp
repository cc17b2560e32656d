#include "bridge/modbusserver.h"

#include "bridge/bridgelog.h"

#include <modbus/modbus.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

ModbusServer::ModbusServer(const ModbusConfig& config, Fill fill, QObject* parent)
    : QObject(parent), config_(config), fill_(std::move(fill)) {
    connect(&idle_, &QTimer::timeout, this, &ModbusServer::dropIdle);
}

ModbusServer::~ModbusServer() {
    for (auto& [fd, client] : clients_) {
        client.notifier->setEnabled(false);
        ::close(fd);
    }
    clients_.clear();
    listen_.reset();
    if (listenFd_ >= 0) ::close(listenFd_);
    if (mapping_) modbus_mapping_free(mapping_);
    if (ctx_) modbus_free(ctx_);
}

bool ModbusServer::start(std::string& error) {
    const std::string where = config_.listen + ":" + std::to_string(config_.port);
    ctx_ = modbus_new_tcp(config_.listen.c_str(), config_.port);
    mapping_ = modbus_mapping_new(0, 0, kRegisters, kRegisters);
    if (!ctx_ || !mapping_) {
        error = "modbus: cannot set up " + where;
        return false;
    }
    // Only the first select of a request waits for the indication timeout, the rest for the byte
    // timeout; the response timeout is what libmodbus sleeps before an exception it flushes for.
    modbus_set_indication_timeout(ctx_, 0, kReceiveTimeoutMs * 1000);
    modbus_set_byte_timeout(ctx_, 0, kReceiveTimeoutMs * 1000);
    modbus_set_response_timeout(ctx_, 0, kReceiveTimeoutMs * 1000);
    listenFd_ = modbus_tcp_listen(ctx_, 16);
    if (listenFd_ < 0) {
        error = "modbus: cannot listen on " + where + ": " + modbus_strerror(errno);
        return false;
    }
    ::fcntl(listenFd_, F_SETFL, ::fcntl(listenFd_, F_GETFL) | O_NONBLOCK);
    ::fcntl(listenFd_, F_SETFD, FD_CLOEXEC);
    listen_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
    connect(listen_.get(), &QSocketNotifier::activated, this, &ModbusServer::onConnection);
    idle_.start(std::min(kIdleMs / 6, 10000));
    BridgeLog("modbus: listening on " + where + " (at most " + std::to_string(config_.maxClients) +
              " clients)");
    return true;
}

void ModbusServer::onConnection() {
    // Non-blocking: an answer that does not fit into the socket at once (a client that never reads)
    // fails and drops that client instead of stopping the loop.
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (clients_.size() >= static_cast<std::size_t>(config_.maxClients)) {
        ::close(fd);
        if (!fullLogged_)
            BridgeLog("modbus: " + std::to_string(config_.maxClients) + " clients connected, refusing more");
        fullLogged_ = true;
        return;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Client& c = clients_[fd];
    c.lastRequest.start();
    c.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(c.notifier.get(), &QSocketNotifier::activated, this, [this, fd] { onReadable(fd); });
}

void ModbusServer::onReadable(int fd) {
    auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    uint8_t req[MODBUS_TCP_MAX_ADU_LENGTH];
    modbus_set_socket(ctx_, fd);
    const int len = modbus_receive(ctx_, req);
    if (len < 0) {
        drop(fd, errno == ECONNRESET ? nullptr : modbus_strerror(errno));
        return;
    }
    if (len == 0) return;
    const int h = modbus_get_header_length(ctx_);
    // libmodbus takes any header on the server side; bytes whose header is not Modbus TCP's
    // (protocol 0, a length that matches) are noise, not a request: the client goes.
    const int protocol = req[2] << 8 | req[3];
    const int length = req[4] << 8 | req[5];
    if (h != 7 || len < h + 1 || protocol != 0 || length != len - 6) {
        drop(fd, "not a Modbus TCP request");
        return;
    }
    it->second.lastRequest.start();
    const int unit = req[h - 1];
    const int function = req[h];
    int rc;
    if (function != MODBUS_FC_READ_HOLDING_REGISTERS && function != MODBUS_FC_READ_INPUT_REGISTERS) {
        // Nothing here can be written, and there are no coils or inputs.
        rc = modbus_reply_exception(ctx_, req, MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
    } else {
        const int address = req[h + 1] << 8 | req[h + 2];
        const int count = req[h + 3] << 8 | req[h + 4];
        uint16_t block[kRegisters] = {};
        // Checked here so that libmodbus never takes its flushing exception path (it sleeps).
        if (count < 1 || count > MODBUS_MAX_READ_REGISTERS)
            rc = modbus_reply_exception(ctx_, req, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        else if (address + count > kRegisters || !fill_(unit, block))
            rc = modbus_reply_exception(ctx_, req, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
        else {
            std::memcpy(mapping_->tab_registers, block, sizeof block);
            std::memcpy(mapping_->tab_input_registers, block, sizeof block);
            rc = modbus_reply(ctx_, req, len, mapping_);
        }
    }
    if (rc < 0) drop(fd, modbus_strerror(errno));
}

void ModbusServer::drop(int fd, const char* why) {
    auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    // The notifier may be the one whose signal we are in: it goes once the signal returned.
    it->second.notifier->setEnabled(false);
    it->second.notifier.release()->deleteLater();
    clients_.erase(it);
    modbus_set_socket(ctx_, -1);
    ::close(fd);
    if (why) BridgeLog(std::string("modbus: client dropped (") + why + ")");
    fullLogged_ = false;
}

void ModbusServer::dropIdle() {
    std::vector<int> idle;
    for (const auto& [fd, client] : clients_)
        if (client.lastRequest.elapsed() > kIdleMs) idle.push_back(fd);
    for (int fd : idle)
        drop(fd, "idle");
}
