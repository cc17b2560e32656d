// SPDX-License-Identifier: Apache-2.0
#include "sim/tcprunner.h"

#include "sim/session.h"
#include "sim/simloop.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cmath>
#include <map>
#include <set>

#include <sys/socket.h>

namespace {

// A flooding sensor keeps this much unasked output waiting in its socket.
constexpr qint64 kFloodChunkBytes = 256 * 1024;
constexpr int kFloodStartMs = 50;
// Requests are taken in pieces this big, so that one read cannot queue more than a piece's answers
// past the session's bound; Qt keeps at most the read buffer of a client that is not being read.
constexpr qint64 kReadChunkBytes = 4096;
constexpr qint64 kReadBufferBytes = 64 * 1024;

// Closes with a reset, as a sensor that restarts mid-answer does: no orderly end of the stream.
void ResetConnection(QTcpSocket* socket) {
    // Lingering switched on with a time of zero makes the close send a reset and throw away unsent
    // data. It must be set before abort, while the socket still has its descriptor.
    const linger hard{1, 0};
    setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    socket->abort();
}

} // namespace

// Serves every connection from its thread; a timer wakes it when a session has bytes due.
class TcpListener : public QObject {
public:
    TcpListener(SimulatedSensor& sensor, std::function<FaultPlan()> faults)
        : sensor_(sensor), faults_(std::move(faults)), server_(this), timer_(this) {
        timer_.setSingleShot(true);
        // Qt's default coarse timer may be off by five per cent, which would shift the moments at
        // which bytes are due.
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { service(); });
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    bool listen(const QString& host, uint16_t port, std::string& error) {
        const QHostAddress address =
            host == "localhost" ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(host);
        if (address.isNull()) {
            error = "not an IP address: " + host.toStdString();
            return false;
        }
        if (!server_.listen(address, port)) {
            error = "cannot listen on " + host.toStdString() + ":" + std::to_string(port) + ": " +
                    server_.errorString().toStdString();
            return false;
        }
        return true;
    }
    uint16_t port() const { return server_.serverPort(); }

    void closeAll() {
        timer_.stop();
        server_.close();
        for (auto& [socket, session] : clients_) {
            // abort emits disconnected, which would call drop and erase from clients_ in the
            // middle of this loop.
            QObject::disconnect(socket, nullptr, this, nullptr);
            socket->abort();
            socket->deleteLater();
        }
        clients_.clear();
        flooding_.clear();
    }

    // The listening socket stays open, and so does the timer: if it still fires, service finds
    // nothing due and stops it.
    void resetConnections() {
        for (auto& [socket, session] : clients_) {
            QObject::disconnect(socket, nullptr, this, nullptr);
            ResetConnection(socket);
            socket->deleteLater();
        }
        clients_.clear();
        flooding_.clear();
    }

    void sendUnasked(std::size_t count) {
        for (auto& [socket, session] : clients_)
            session->queueUnasked(count, SimNow());
        // Writes what was just queued; the flush below then passes it to the system before the
        // caller gets control back.
        service();
        for (auto& [socket, session] : clients_)
            socket->flush();
    }

private:
    void accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            socket->setReadBufferSize(kReadBufferBytes);
            clients_[socket] = std::make_unique<SimSession>(sensor_, faults_, 0);
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
            QObject::connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { written(socket); });
        }
    }

    // Once a flooding sensor has answered, its output never runs dry.
    void floodOn(QTcpSocket* socket) {
        if (!faults_().flood || !flooding_.count(socket) || socket->bytesToWrite() >= kFloodChunkBytes)
            return;
        socket->write(QByteArray(kFloodChunkBytes, static_cast<char>(kUnaskedByte)));
    }

    // The PC took some of its answers: requests it sent meanwhile may be read again. Later, from
    // the loop, as this may be called from inside a flush while the clients are being walked.
    void written(QTcpSocket* socket) {
        floodOn(socket);
        if (socket->bytesAvailable() > 0) QTimer::singleShot(0, socket, [this, socket] { read(socket); });
    }

    void read(QTcpSocket* socket) {
        for (;;) {
            auto it = clients_.find(socket); // service() may have closed it
            if (it == clients_.end() || socket->bytesAvailable() == 0 ||
                !it->second->takesMore(static_cast<std::size_t>(socket->bytesToWrite())))
                return;
            const QByteArray bytes = socket->read(kReadChunkBytes);
            it->second->receive(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                static_cast<std::size_t>(bytes.size()), SimNow());
            service();
        }
    }

    void drop(QTcpSocket* socket) {
        clients_.erase(socket);
        flooding_.erase(socket);
        socket->deleteLater();
    }

    // Called after each read, after unasked bytes are queued and when the timer fires. One time is
    // taken for the whole pass, so all sessions are judged by the same moment.
    void service() {
        const double now = SimNow();
        double next = std::numeric_limits<double>::infinity();
        // Collected first and closed after the loop, because erasing from clients_ inside it would
        // invalidate the iterator.
        std::vector<QTcpSocket*> closing;
        for (auto& [socket, session] : clients_) {
            const std::vector<uint8_t> due = session->takeDue(now);
            if (!due.empty()) {
                socket->write(reinterpret_cast<const char*>(due.data()), static_cast<qint64>(due.size()));
                // The flood follows the first answer a moment later, apart from it.
                if (faults_().flood && !flooding_.count(socket))
                    QTimer::singleShot(kFloodStartMs, socket, [this, socket] {
                        // Several answers within the 50 ms each set a timer; only the first to
                        // fire gets a true insert and starts the flood. The socket may also have
                        // left clients_ meanwhile without being deleted yet.
                        if (!clients_.count(socket) || !flooding_.insert(socket).second) return;
                        floodOn(socket);
                    });
            }
            if (session->closeDue())
                closing.push_back(socket);
            else
                next = std::min(next, session->nextDue());
        }
        for (QTcpSocket* socket : closing) {
            flooding_.erase(socket);
            // Asked before the erase, which destroys the session.
            const bool reset = clients_[socket]->hardClose();
            clients_.erase(socket);
            QObject::disconnect(socket, nullptr, this, nullptr);
            if (reset) {
                // What was written goes first, then the connection is reset instead of closed.
                socket->flush();
                ResetConnection(socket);
                socket->deleteLater();
                continue;
            }
            // Connected before disconnectFromHost, which can emit disconnected at once when
            // nothing is buffered; otherwise the socket would not be deleted here.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost(); // after what is still buffered has left
        }
        if (std::isfinite(next))
            timer_.start(static_cast<int>(std::max(0.0, std::ceil((next - SimNow()) * 1000.0))));
        else
            timer_.stop();
    }

    SimulatedSensor& sensor_;
    std::function<FaultPlan()> faults_;
    QTcpServer server_;
    QTimer timer_;
    // The map owns the sessions; the sockets are children of server_ and are released with
    // deleteLater.
    std::map<QTcpSocket*, std::unique_ptr<SimSession>> clients_;
    // Holds only sockets that are also in clients_, so whatever removes a socket there must remove
    // it here.
    std::set<QTcpSocket*> flooding_;
};

TcpRunner::TcpRunner(SimulatedSensor& sensor, std::function<FaultPlan()> faults, SimLoop& loop)
    : sensor_(sensor), faults_(std::move(faults)), loop_(loop) {}

TcpRunner::~TcpRunner() {
    stop();
}

bool TcpRunner::start(const std::string& host, uint16_t port, std::string& error) {
    stop();
    loop_.run([&] {
        // Created inside run so that the listener, its server and its timer belong to the loop's
        // thread, where their signals are handled.
        listener_ = new TcpListener(sensor_, faults_);
        if (listener_->listen(QString::fromStdString(host), port, error)) {
            port_ = listener_->port();
            return;
        }
        delete listener_;
        // A null listener_ is how the result gets out of the lambda: start returns false and stop
        // has nothing to do.
        listener_ = nullptr;
    });
    return listener_ != nullptr;
}

void TcpRunner::stop() {
    if (!listener_) return;
    loop_.run([this] {
        // Sockets are cut off from the listener before it is deleted, in the thread that serves
        // them.
        listener_->closeAll();
        delete listener_;
    });
    listener_ = nullptr;
}

void TcpRunner::sendUnasked(std::size_t count) {
    if (listener_) loop_.run([this, count] { listener_->sendUnasked(count); });
}

void TcpRunner::resetConnections() {
    if (listener_) loop_.run([this] { listener_->resetConnections(); });
}
