// SPDX-License-Identifier: Apache-2.0
#include "bridge/engineeringport.h"

#include "bridge/bridgelog.h"

#include <QHostAddress>

#include <sys/socket.h>

#include <cerrno>

namespace {

// Lets one TCP client at a time exchange raw frames with a sensor through its link. onConnection
// admits the client, take cuts whole frames from the socket and checks them, and handOn relays
// each one; the answer is written back and take runs again for frames that had to wait. Every end
// of a client goes through drop, which undoes what onConnection set up. generation_ changes at
// each connect and drop, so that answers meant for a former client are ignored.
std::string HexBytes(const QByteArray& bytes, int count) {
    return bytes.left(count).toHex(' ').toStdString();
}

} // namespace

EngineeringPort::EngineeringPort(const std::string& listen, BridgeSensor& sensor, QObject* parent)
    : QObject(parent), listen_(listen), sensor_(sensor) {
    // deadline_ limits how long a frame may stay incomplete, idle_ how long a client may send no
    // whole frame.
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        drop("half a frame: " + std::to_string(client_ ? client_->bytesAvailable() : 0) + " of " +
             std::to_string(kFrameBytes) + " bytes in " + std::to_string(kRequestMs) + " ms");
    });
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, [this] { drop("silent for 10 minutes"); });
    connect(&server_, &QTcpServer::newConnection, this, &EngineeringPort::onConnection);
}

// Dropping a client uses the sensor's link, so the sensor must outlive this object.
EngineeringPort::~EngineeringPort() {
    stop();
}

void EngineeringPort::log(const std::string& line) const {
    BridgeLog("engineering " + sensor_.link->config().name + ": " + line);
}

bool EngineeringPort::start(std::string& error) {
    const int port = sensor_.link->config().engineeringPort;
    const std::string where = listen_ + ":" + std::to_string(port);
    if (!server_.listen(QHostAddress(QString::fromStdString(listen_)), static_cast<quint16>(port))) {
        error = "engineering port of sensor " + sensor_.link->config().name + ": cannot listen on " + where +
                ": " + server_.errorString().toStdString();
        return false;
    }
    log("listening on " + where);
    return true;
}

void EngineeringPort::stop() {
    if (client_) drop("the bridge stops");
    server_.close();
}

// Peeks at one byte without removing it or waiting: 0 means the peer ended the connection, and an
// error other than "nothing there now" means it broke. Unread bytes in the kernel give 1, which
// counts as still open.
bool EngineeringPort::peerClosed(QTcpSocket& socket) {
    char c = 0;
    const ssize_t n = ::recv(static_cast<int>(socket.socketDescriptor()), &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void EngineeringPort::onConnection() {
    while (QTcpSocket* s = server_.nextPendingConnection()) {
        const std::string who =
            s->peerAddress().toString().toStdString() + ":" + std::to_string(s->peerPort());
        // A program that connects again closes its old connection first: the old one may have ended
        // with nobody here having read its end yet.
        if (client_ && peerClosed(*client_)) {
            // Whole frames that already arrived are relayed before the client goes. If take()
            // itself drops the client, the drop() below finds none and returns.
            take();
            drop("left");
        }
        if (client_) {
            log("client " + who + " refused: " + who_ + " is connected");
            s->abort();
            s->deleteLater();
            continue;
        }
        client_ = s;
        who_ = who;
        ++generation_;
        s->setParent(this);
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // What waits beyond the frames in hand stays with the client's own socket.
        s->setReadBufferSize(kMaxOutstanding * static_cast<qint64>(kFrameBytes));
        connect(s, &QTcpSocket::readyRead, this, &EngineeringPort::take);
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            if (s != client_) return;
            take(); // what it sent before it went is carried out
            drop("left");
        });
        idle_.start(kIdleMs);
        log("client " + who_ + " connected");
        sensor_.link->setEngineering(true);
    }
}

void EngineeringPort::take() {
    if (!client_) return;
    const auto frameBytes = static_cast<qint64>(kFrameBytes);
    // At most kMaxOutstanding frames are with the link at once; further ones stay in the socket
    // until an answer calls take() again.
    while (client_ && outstanding_ < kMaxOutstanding && client_->bytesAvailable() >= frameBytes) {
        const QByteArray frame = client_->read(frameBytes);
        const auto* bytes = reinterpret_cast<const unsigned char*>(frame.constData());
        // Frame borders come from the byte count alone, so after a wrong sync word or an unknown
        // order there is no place to pick up again, and the client is dropped.
        if (DecodeWord(bytes, 0) != linkConstants.sync || !FindOrder(DecodeWord(bytes, 1))) {
            drop("not a request frame: " + HexBytes(frame, 4) + " ...");
            return;
        }
        idle_.start(kIdleMs);
        handOn(frame);
    }
    if (!client_) return;
    // Frames held back by the bound are whole; only a tail that is not is on the clock.
    const bool partial = outstanding_ < kMaxOutstanding && client_->bytesAvailable() > 0;
    // A running deadline is not restarted, so sending a frame byte by byte does not extend it.
    if (!partial)
        deadline_.stop();
    else if (!deadline_.isActive())
        deadline_.start(kRequestMs);
}

// Expects a frame that take() has checked: the order is known, so info is not null.
void EngineeringPort::handOn(const QByteArray& frame) {
    const uint16_t order = DecodeWord(reinterpret_cast<const unsigned char*>(frame.constData()), 1);
    const OrderInfo* info = FindOrder(order);
    if (order == ORDER_SET_CF) {
        const auto* b = reinterpret_cast<const unsigned char*>(frame.constData());
        log("calibration factors " + std::to_string(DecodeWord(b, 2)) + ", " +
            std::to_string(DecodeWord(b, 3)) + ", " + std::to_string(DecodeWord(b, 4)) +
            " written by engineering " + who_);
    }
    ++outstanding_;
    const bool answer = info->answerBytes > 0;
    // Requests with an answer and those without carry different owners, so that drop() can cancel
    // the first kind alone; a write already handed on is not withdrawn when its client leaves.
    sensor_.link->relay(
        frame, "engineering " + who_, answer ? &readsOwner_ : &writesOwner_,
        [this, self = QPointer<EngineeringPort>(this), g = generation_](const ExchangeResult& r) {
            // self is tested first because generation_ is a member of an object that may be gone.
            // An answer from an earlier generation must not touch outstanding_, which drop() has
            // already reset.
            if (!self || g != generation_) return;
            --outstanding_;
            // A failed exchange sends nothing: the client's own limit passes, as on a direct line.
            if (r.ok() && !r.answer.isEmpty() && client_) client_->write(r.answer);
            // A slot is free again, and frames already waiting in the socket cause no new
            // readyRead.
            take();
        });
}

void EngineeringPort::drop(const std::string& why) {
    if (!client_) return;
    QTcpSocket* s = client_;
    // Cleared before anything else, so that a nested call of drop() or take() returns at once.
    client_ = nullptr;
    ++generation_;
    outstanding_ = 0;
    deadline_.stop();
    idle_.stop();
    sensor_.link->cancelRelay(&readsOwner_);
    log("client " + who_ + " " + (why == "left" ? std::string("left") : "dropped (" + why + ")"));
    who_.clear();
    // Disconnected before abort(), whose disconnected signal would otherwise come back here.
    // deleteLater() is needed because drop() can run inside one of this socket's own signals.
    s->disconnect(this);
    s->abort();
    s->deleteLater();
    sensor_.link->setEngineering(false);
}
