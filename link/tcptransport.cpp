// SPDX-License-Identifier: Apache-2.0
// The TCP line: a QTcpSocket driven by its signals. The connect is bounded by a timer of its own;
// a connection that ends after it was open is reported once as lost.
#include "link/linkerrors.h"
#include "link/transportbackends.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

#ifndef _WIN32
#include <sys/socket.h>
#endif

namespace {

// Unasked bytes are read and dropped as they come; the socket never holds more than this at once,
// so a peer that floods the line costs a bounded amount of memory.
constexpr qint64 kReadBufferBytes = 64 * 1024;

int ConnectErrorCode(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::SocketTimeoutError:
        return kTCP_TimeOutErr;
    case QAbstractSocket::HostNotFoundError:
        return kTCP_FailedToConnect;
    default: // refused, unreachable network, ...
        return kTCP_UnableToEstablishConnection;
    }
}

class TcpTransport final : public SensorTransport {
public:
    TcpTransport(const QString& host, int port, int connectTimeoutMs, QObject* parent)
        : SensorTransport(parent), host_(host), port_(port), connectTimeoutMs_(connectTimeoutMs) {
        socket_.setReadBufferSize(kReadBufferBytes);
        connectTimer_.setSingleShot(true);
        connect(&connectTimer_, &QTimer::timeout, this, [this] { failOpen(kTCP_TimeOutErr); });
        connect(&socket_, &QTcpSocket::connected, this, [this] {
            connectTimer_.stop();
            // Requests are small and answered one at a time: send each at once.
            socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
            open_ = true;
            emit opened(0);
        });
        connect(&socket_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (!open_ && connectTimer_.isActive())
                failOpen(ConnectErrorCode(e));
            else if (open_)
                loseLater();
        });
        connect(&socket_, &QTcpSocket::disconnected, this, [this] {
            if (open_) loseLater();
        });
        connect(&socket_, &QTcpSocket::readyRead, this, &SensorTransport::readyRead);
        connect(&socket_, &QTcpSocket::bytesWritten, this, &SensorTransport::bytesWritten);
    }
    ~TcpTransport() override { close(); }

    void open() override {
        if (port_ <= 0 || port_ > 65535 || host_.isEmpty()) {
            QTimer::singleShot(0, this, [this] { emit opened(kTCP_InvalidParameter); });
            return;
        }
        connectTimer_.start(connectTimeoutMs_);
        socket_.connectToHost(host_, static_cast<quint16>(port_));
    }
    void close() override {
        connectTimer_.stop();
        open_ = false;
        socket_.abort();
    }
    bool isOpen() const override { return open_; }
    QIODevice& io() override { return socket_; }
    qint64 writeRequest(const QByteArray& frame, bool answerFollows) override {
#ifndef _WIN32
        // The socket's own write waits for a turn of the loop on its write watch, which costs two
        // changes of the loop's watch list and a pass more per exchange; a request sent straight
        // costs one call. Its answer tells that it left. What the kernel does not take at once (or
        // refuses) goes the socket's way, which reports a failure as before.
        if (answerFollows && open_ && socket_.bytesToWrite() == 0) {
            const ssize_t n = ::send(static_cast<int>(socket_.socketDescriptor()), frame.constData(),
                                     static_cast<size_t>(frame.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n == frame.size()) return n;
            const qint64 taken = std::max<qint64>(n, 0);
            const qint64 rest = socket_.write(frame.constData() + taken, frame.size() - taken);
            return rest < 0 ? rest : taken + rest;
        }
#else
        (void)answerFollows;
#endif
        return socket_.write(frame);
    }
    qint64 discardPending() override {
        const qint64 n = socket_.bytesAvailable();
        if (n > 0) socket_.skip(n);
        return n;
    }

private:
    void failOpen(int code) {
        connectTimer_.stop();
        socket_.abort();
        emit opened(code);
    }
    // The socket is in one of its own signals here: the owner hears of the loss from the loop.
    void loseLater() {
        if (!open_) return;
        open_ = false;
        QTimer::singleShot(0, this, [this] {
            socket_.abort();
            emit lost();
        });
    }

    QTcpSocket socket_;
    QTimer connectTimer_;
    QString host_;
    int port_;
    int connectTimeoutMs_;
    bool open_ = false;
};

} // namespace

std::unique_ptr<SensorTransport> MakeTcpTransport(const QString& host, int port, int connectTimeoutMs,
                                                  QObject* parent) {
    return std::make_unique<TcpTransport>(host, port, connectTimeoutMs, parent);
}
