// SPDX-License-Identifier: Apache-2.0
// An HTTP server in the bridge's own event loop: libmicrohttpd reads and answers the requests, without
// a thread of its own. Its epoll descriptor sits in a socket notifier and its next timeout in a timer;
// each runs it once. The listening socket is ours: a client is taken while there is room for one and
// handed to libmicrohttpd, others wait in the backlog. What a request gets is the handler's answer,
// given its method and path.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct MHD_Daemon;

struct HttpReply {
    int status = 200;
    QByteArray type; // Content-Type; none without a body
    QByteArray body;
    std::vector<std::pair<std::string, std::string>> headers; // more of them
};

class HttpServer : public QObject {
    Q_OBJECT
public:
    // Method ("GET", ...) and path as the request names them, the path decoded from its %XX.
    using Handler = std::function<HttpReply(const std::string& method, const std::string& path)>;

    explicit HttpServer(Handler handler, QObject* parent = nullptr);
    ~HttpServer() override;

    // Listens on address (numeric, IPv4 or IPv6) and port; false with the reason (address in use, ...).
    bool start(const std::string& address, int port, std::string& error);

    // At most this many clients at once, and as many waiting in the backlog; one silent for
    // kIdleSeconds is closed.
    static constexpr unsigned kMaxClients = 64;
    static constexpr int kBacklog = 64;
    static constexpr unsigned kIdleSeconds = 30;
    static constexpr int kAcceptPauseMs = 1000;

    // Clients connected now.
    unsigned clients() const;
    // Requests answered so far, and the CPU time the loop spent on them: reading, answering, sending.
    std::uint64_t answered() const { return answered_; }
    double cpuSeconds() const { return cpuSeconds_; }

private:
    void onConnection();
    void run();
    // Takes clients while there is room.
    void updateListening();

    Handler handler_;
    MHD_Daemon* daemon_ = nullptr;
    int listenFd_ = -1;
    std::unique_ptr<QSocketNotifier> listen_;
    std::unique_ptr<QSocketNotifier> events_;
    QTimer due_;         // when libmicrohttpd wants to run without an event (a client's time is up, ...)
    QTimer acceptPause_; // out of descriptors: no accept for a while
    bool acceptLogged_ = false;
    std::uint64_t answered_ = 0;
    double cpuSeconds_ = 0;
};
