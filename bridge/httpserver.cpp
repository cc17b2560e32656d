// SPDX-License-Identifier: Apache-2.0
#include "bridge/httpserver.h"

#include "bridge/bridgelog.h"

#include <microhttpd.h>

#include <netdb.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// A request that brings a body: none of the answers takes one.
bool HasBody(MHD_Connection* connection) {
    const char* length =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    return MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING) ||
           (length && std::strcmp(length, "0") != 0);
}

// The handler's answer once the request is whole. One with a body is answered on its first call,
// without reading the body, and libmicrohttpd closes its connection after; any other keeps it.
MHD_Result Answer(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                  const char*, std::size_t*, void** state) {
    static int seen;
    if (!*state && !HasBody(connection)) {
        *state = &seen;
        return MHD_YES;
    }
    const HttpReply r = (*static_cast<HttpServer::Handler*>(cls))(method, url);
    MHD_Response* response =
        MHD_create_response_from_buffer(static_cast<std::size_t>(r.body.size()),
                                        const_cast<char*>(r.body.constData()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    if (!r.type.isEmpty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, r.type.constData());
    for (const auto& [name, value] : r.headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(r.status), response);
    MHD_destroy_response(response);
    return queued;
}

double ThreadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Our own listening socket, so that a failure keeps its reason; -1 with it in error.
int Listen(const std::string& address, int port, std::string& error) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int e = ::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found); e != 0) {
        error = ::gai_strerror(e);
        return -1;
    }
    int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int one = 1;
    if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (fd < 0 || ::bind(fd, found->ai_addr, found->ai_addrlen) != 0 ||
        ::listen(fd, HttpServer::kBacklog) != 0) {
        error = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(found);
    return fd;
}

} // namespace

HttpServer::HttpServer(Handler handler, QObject* parent)
    : QObject(parent),
      handler_([this, handler = std::move(handler)](const std::string& method, const std::string& path) {
          ++answered_;
          return handler(method, path);
      }) {
    due_.setSingleShot(true);
    connect(&due_, &QTimer::timeout, this, &HttpServer::run);
    acceptPause_.setSingleShot(true);
    connect(&acceptPause_, &QTimer::timeout, this, &HttpServer::updateListening);
}

HttpServer::~HttpServer() {
    events_.reset();
    listen_.reset();
    if (daemon_) MHD_stop_daemon(daemon_); // closes every client's socket
    if (listenFd_ >= 0) ::close(listenFd_);
}

bool HttpServer::start(const std::string& address, int port, std::string& error) {
    listenFd_ = Listen(address, port, error);
    if (listenFd_ < 0) return false;
    // Without MHD_USE_INTERNAL_POLLING_THREAD it starts no thread: it runs when run() calls it.
    daemon_ = MHD_start_daemon(MHD_USE_EPOLL | MHD_USE_NO_LISTEN_SOCKET, 0, nullptr, nullptr, &Answer,
                               &handler_, MHD_OPTION_CONNECTION_LIMIT, kMaxClients,
                               MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds, MHD_OPTION_END);
    if (!daemon_) {
        error = "libmicrohttpd did not start";
        return false;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_EPOLL_FD);
    events_ = std::make_unique<QSocketNotifier>(info->epoll_fd, QSocketNotifier::Read);
    connect(events_.get(), &QSocketNotifier::activated, this, &HttpServer::run);
    listen_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
    connect(listen_.get(), &QSocketNotifier::activated, this, &HttpServer::onConnection);
    return true;
}

unsigned HttpServer::clients() const {
    return daemon_ ? MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_CURRENT_CONNECTIONS)->num_connections : 0;
}

void HttpServer::onConnection() {
    const double cpu = ThreadCpuSeconds();
    while (clients() < kMaxClients) {
        sockaddr_storage from{};
        socklen_t length = sizeof from;
        const int fd =
            ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&from), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) break;
            // Out of descriptors or memory: the client waits, and the socket would be readable again at
            // once. Look again in a while.
            listen_->setEnabled(false);
            acceptPause_.start(kAcceptPauseMs);
            if (!acceptLogged_)
                BridgeLog(std::string("http: cannot take a client (") + std::strerror(errno) +
                              "), taking none for " + std::to_string(kAcceptPauseMs) + " ms at a time",
                          LogPriority::Error);
            acceptLogged_ = true;
            break;
        }
        acceptLogged_ = false;
        // libmicrohttpd owns the socket from here, and closes it also when it cannot take it.
        MHD_add_connection(daemon_, fd, reinterpret_cast<sockaddr*>(&from), length);
    }
    cpuSeconds_ += ThreadCpuSeconds() - cpu;
    run();
}

void HttpServer::run() {
    const double cpu = ThreadCpuSeconds();
    MHD_run(daemon_);
    // Work left over (data read ahead, a client's idle limit) is due in this many ms.
    MHD_UNSIGNED_LONG_LONG ms = 0;
    if (MHD_get_timeout(daemon_, &ms) == MHD_YES)
        due_.start(static_cast<int>(std::min<MHD_UNSIGNED_LONG_LONG>(ms, INT_MAX)));
    else
        due_.stop();
    updateListening();
    cpuSeconds_ += ThreadCpuSeconds() - cpu;
}

void HttpServer::updateListening() {
    // A full house leaves the next client in the backlog; the socket stays readable meanwhile, so it
    // is watched only while there is room.
    if (listen_ && !acceptPause_.isActive()) listen_->setEnabled(clients() < kMaxClients);
}
