// SPDX-License-Identifier: Apache-2.0
#include "bridge/modbusserver.h"

#include "bridge/bridgelog.h"

#include <modbus/modbus.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

ModbusServer::ModbusServer(const ModbusConfig& config, ModbusUnits units, QObject* parent)
    : QObject(parent), config_(config), units_(std::move(units)) {
    connect(&idle_, &QTimer::timeout, this, &ModbusServer::dropIdle);
    acceptPause_.setSingleShot(true);
    connect(&acceptPause_, &QTimer::timeout, this, [this] { listen_->setEnabled(true); });
}

ModbusServer::~ModbusServer() {
    for (auto& [fd, client] : clients_) {
        client.notifier->setEnabled(false);
        ::close(fd);
    }
    clients_.clear();
    listen_.reset();
    if (listenFd_ >= 0) ::close(listenFd_);
}

bool ModbusServer::start(std::string& error) {
    const std::string where = config_.listen + ":" + std::to_string(config_.port);
    // libmodbus only opens the listening socket; the requests are framed and answered here.
    modbus_t* ctx = modbus_new_tcp(config_.listen.c_str(), config_.port);
    if (!ctx) {
        error = "modbus: cannot set up " + where;
        return false;
    }
    listenFd_ = modbus_tcp_listen(ctx, 16);
    const int listenErrno = errno;
    modbus_free(ctx);
    if (listenFd_ < 0) {
        error = "modbus: cannot listen on " + where + ": " + modbus_strerror(listenErrno);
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
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const int fd =
        ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&from), &fromLength, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) return;
        // Out of descriptors or memory: the waiting connection stays, and the socket would be
        // readable again at once. Look again in a while.
        listen_->setEnabled(false);
        acceptPause_.start(kAcceptPauseMs);
        if (!acceptLogged_)
            BridgeLog(std::string("modbus: cannot take a client (") + std::strerror(errno) +
                          "), taking none for " + std::to_string(kAcceptPauseMs) + " ms at a time",
                      LogPriority::Error);
        acceptLogged_ = true;
        return;
    }
    acceptLogged_ = false;
    if (clients_.size() >= static_cast<std::size_t>(config_.maxClients)) {
        // Said before the client sees its connection end, so the log never lags behind the socket.
        if (!fullLogged_)
            BridgeLog("modbus: " + std::to_string(config_.maxClients) + " clients connected, refusing more",
                      LogPriority::Warning);
        fullLogged_ = true;
        ::close(fd);
        return;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Client& c = clients_[fd];
    c.lastRequest.start();
    char text[INET_ADDRSTRLEN] = {};
    c.peer = ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text) ? text : "";
    c.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(c.notifier.get(), &QSocketNotifier::activated, this, [this, fd] { onReadable(fd); });
    c.deadline = std::make_unique<QTimer>();
    c.deadline->setSingleShot(true);
    connect(c.deadline.get(), &QTimer::timeout, this, [this, fd] { drop(fd, "request not whole in time"); });
}

void ModbusServer::onReadable(int fd) {
    auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    Client& c = it->second;
    uint8_t bytes[4096];
    const ssize_t n = ::recv(fd, bytes, sizeof bytes, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
        drop(fd, n < 0 && errno != ECONNRESET ? std::strerror(errno) : nullptr);
        return;
    }
    const bool continued = c.framer.partial();
    int requests = 0;
    answers_.clear();
    const bool framed = c.framer.feed(std::span<const uint8_t>(bytes, static_cast<std::size_t>(n)),
                                      [&](std::span<const uint8_t> request) {
                                          ++requests;
                                          const std::size_t at = answers_.size();
                                          AnswerRequest(request, units_, answers_, c.peer);
                                          count(request, at);
                                      });
    if (requests > 0) c.lastRequest.start();
    if (!answers_.empty()) {
        const ssize_t sent = ::send(fd, answers_.data(), answers_.size(), MSG_NOSIGNAL);
        if (sent != static_cast<ssize_t>(answers_.size())) {
            drop(fd, sent < 0 ? std::strerror(errno) : "answers not read");
            return;
        }
    }
    if (!framed) {
        drop(fd, "not a Modbus TCP request");
        return;
    }
    // The deadline counts from a request's first byte: a tail that began in this read starts it anew.
    if (!c.framer.partial())
        c.deadline->stop();
    else if (!continued || requests > 0)
        c.deadline->start(kRequestMs);
}

void ModbusServer::count(std::span<const uint8_t> request, std::size_t answerAt) {
    // Past the MBAP header (7 bytes): the function, and in an exception answer its code.
    const uint8_t function = request.size() > 7 ? request[7] : 0;
    uint8_t exception = 0;
    if (answers_.size() > answerAt + 8 && (answers_[answerAt + 7] & 0x80)) exception = answers_[answerAt + 8];
    counters_.count(function, exception);
}

void ModbusServer::drop(int fd, const char* why) {
    auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    // The notifier or the timer may be the one whose signal we are in: they go once it returned.
    it->second.notifier->setEnabled(false);
    it->second.notifier.release()->deleteLater();
    it->second.deadline->stop();
    it->second.deadline.release()->deleteLater();
    clients_.erase(it);
    if (why) BridgeLog(std::string("modbus: client dropped (") + why + ")");
    ::close(fd);
    fullLogged_ = false;
}

void ModbusServer::dropIdle() {
    std::vector<int> idle;
    for (const auto& [fd, client] : clients_)
        if (client.lastRequest.elapsed() > kIdleMs) idle.push_back(fd);
    for (int fd : idle)
        drop(fd, "idle");
}
