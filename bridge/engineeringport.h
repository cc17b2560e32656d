// SPDX-License-Identifier: Apache-2.0
// A sensor's engineering port: a TCP listener on the bridge's event loop that speaks the sensor's own
// wire protocol, so that the operator program, the calibration tool and hue3ctl reach the sensor
// through the bridge unchanged while it keeps publishing. One client at a time; each 36-byte request
// frame it sends goes to the sensor (EngineeringRelay) and the answer comes back. A client that sends
// anything but request frames, leaves half a frame unfinished or stays silent too long is dropped;
// the sensor never sees what it sent wrong.
#pragma once

#include "bridge/bridgesensor.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <string>

class EngineeringPort : public QObject {
    Q_OBJECT
public:
    static constexpr int kRequestMs = 500;         // from a frame's first byte to its last
    static constexpr int kIdleMs = 10 * 60 * 1000; // a client silent this long is dropped
    static constexpr int kMaxOutstanding = 64;     // frames handed on whose exchange has not ended

    EngineeringPort(const std::string& listen, BridgeSensor& sensor, QObject* parent = nullptr);
    ~EngineeringPort() override;

    // Listens; false with the reason.
    bool start(std::string& error);
    // The bridge stops: the client goes, the port closes.
    void stop();

private:
    void onConnection();
    static bool peerClosed(QTcpSocket& socket);
    void take();
    void handOn(const QByteArray& frame);
    void drop(const std::string& why);
    void log(const std::string& line) const;

    std::string listen_;
    BridgeSensor& sensor_;
    QTcpServer server_;
    QPointer<QTcpSocket> client_;
    std::string who_;        // "HOST:PORT" of the client
    quint64 generation_ = 0; // of the client: answers for one that left go nowhere
    int outstanding_ = 0;
    QTimer deadline_; // runs while part of a frame is held
    QTimer idle_;
    // Owners on the sensor's session: a leaving client's waiting reads are cancelled, its writes are
    // carried out (half a parameter set is worse than a late one).
    const char readsOwner_ = 0;
    const char writesOwner_ = 0;
};
