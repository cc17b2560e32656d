// TCP client conversations on QTcpSocket. Socket signals only note what happened; the client
// callback runs from a queued call, so it is always entered from the event loop, never nested in
// itself. As with the platform's sockets, a callback that read data while more is left is called
// again, so a peer's flood is consumed in pieces without blocking the program.
#include "rte/tcpclient.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <map>
#include <memory>

namespace {

struct Conversation {
    QTcpSocket* socket = nullptr;
    tcpFuncPtr callback = nullptr;
    void* callbackData = nullptr;
    bool dataPending = false;
    bool disconnectPending = false;
    bool pumpQueued = false;
    bool inCallback = false;
    bool readDuringCallback = false;
};

// Never destroyed: sockets must not outlive the application object's teardown order.
std::map<unsigned, Conversation>& Conversations() {
    static auto* conversations = new std::map<unsigned, Conversation>;
    return *conversations;
}

Conversation* Find(unsigned handle) {
    auto it = Conversations().find(handle);
    return it == Conversations().end() ? nullptr : &it->second;
}

void Forget(unsigned handle) {
    Conversation* c = Find(handle);
    if (!c) return;
    QTcpSocket* socket = c->socket;
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abort();
    socket->deleteLater();
    Conversations().erase(handle);
}

void Pump(unsigned handle);

void Schedule(unsigned handle) {
    Conversation* c = Find(handle);
    if (!c || c->pumpQueued) return;
    c->pumpQueued = true;
    QMetaObject::invokeMethod(
        c->socket, [handle] { Pump(handle); }, Qt::QueuedConnection);
}

// Runs the callback for one event. The conversation may be gone when it returns.
void Dispatch(unsigned handle, int event) {
    Conversation* c = Find(handle);
    c->inCallback = true;
    c->readDuringCallback = false;
    c->callback(handle, event, 0, c->callbackData);
    c = Find(handle);
    if (c) c->inCallback = false;
}

void Pump(unsigned handle) {
    Conversation* c = Find(handle);
    if (!c) return;
    c->pumpQueued = false;
    if (c->inCallback) return; // the running callback schedules again when it returns
    if (c->dataPending && c->socket->bytesAvailable() > 0) {
        c->dataPending = false;
        Dispatch(handle, TCP_DATAREADY);
        c = Find(handle);
        if (!c) return;
        if (c->readDuringCallback && c->socket->bytesAvailable() > 0) c->dataPending = true;
        if (c->dataPending || c->disconnectPending) Schedule(handle);
        return;
    }
    c->dataPending = false;
    if (c->disconnectPending) {
        c->disconnectPending = false;
        Dispatch(handle, TCP_DISCONNECT);
        Forget(handle);
    }
}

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

} // namespace

int ConnectToTCPServer(unsigned& handle, unsigned portNumber, const std::string& serverHostName,
                       tcpFuncPtr callback, void* callbackData, unsigned timeoutMs) {
    if (portNumber == 0 || portNumber > 65535 || serverHostName.empty()) return kTCP_InvalidParameter;
    auto* socket = new QTcpSocket;
    socket->connectToHost(QString::fromStdString(serverHostName), static_cast<quint16>(portNumber));
    if (!socket->waitForConnected(static_cast<int>(timeoutMs))) {
        const int code = ConnectErrorCode(socket->error());
        delete socket;
        return code;
    }
    // Requests are small and answered one at a time: send each at once.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);

    static unsigned nextHandle = 0;
    if (++nextHandle == 0) ++nextHandle;
    const unsigned h = nextHandle;
    Conversations()[h] = Conversation{socket, callback, callbackData};
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [h] {
        if (Conversation* c = Find(h)) {
            c->dataPending = true;
            Schedule(h);
        }
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [h] {
        if (Conversation* c = Find(h)) {
            c->disconnectPending = true;
            Schedule(h);
        }
    });
    handle = h;
    // Bytes that came with the connection are announced like any others.
    if (socket->bytesAvailable() > 0) {
        Conversations()[h].dataPending = true;
        Schedule(h);
    }
    return 0;
}

int DisconnectFromTCPServer(unsigned handle) {
    if (!Find(handle)) return kTCP_NoConnectionEstablished;
    Find(handle)->socket->disconnectFromHost();
    Forget(handle);
    return 0;
}

int ClientTCPWrite(unsigned handle, const void* data, unsigned size, unsigned timeoutMs) {
    Conversation* c = Find(handle);
    if (!c) return kTCP_NoConnectionEstablished;
    if (size > 0 && !data) return kTCP_InvalidParameter;
    QTcpSocket* socket = c->socket;
    if (socket->state() != QAbstractSocket::ConnectedState) return kTCP_ConnectionClosed;
    if (socket->write(static_cast<const char*>(data), size) != static_cast<qint64>(size))
        return kTCP_WriteFailed;
    QElapsedTimer clock;
    clock.start();
    while (socket->bytesToWrite() > 0) {
        const qint64 left = static_cast<qint64>(timeoutMs) - clock.elapsed();
        if (left <= 0) return kTCP_TimeOutErr;
        if (!socket->waitForBytesWritten(static_cast<int>(left)) &&
            socket->error() != QAbstractSocket::SocketTimeoutError)
            return kTCP_WriteFailed;
    }
    return static_cast<int>(size);
}

int ClientTCPRead(unsigned handle, void* buffer, unsigned size, unsigned timeoutMs) {
    Conversation* c = Find(handle);
    if (!c) return kTCP_NoConnectionEstablished;
    if (size == 0) return 0;
    if (!buffer) return kTCP_InvalidParameter;
    QTcpSocket* socket = c->socket;
    if (socket->bytesAvailable() == 0) {
        if (socket->state() != QAbstractSocket::ConnectedState) return kTCP_ConnectionClosed;
        if (!socket->waitForReadyRead(static_cast<int>(timeoutMs))) {
            if (socket->error() == QAbstractSocket::SocketTimeoutError) return kTCP_TimeOutErr;
            if (socket->state() != QAbstractSocket::ConnectedState) return kTCP_ConnectionClosed;
            return kTCP_ReadFailed;
        }
    }
    const qint64 n = socket->read(static_cast<char*>(buffer), size);
    if (n < 0) return kTCP_ReadFailed;
    if (n > 0) c->readDuringCallback = true;
    return static_cast<int>(n);
}
