// The two lines a sensor is reached over, behind one small interface that the session's exchange
// engine drives: bytes in and out, and the news that the line opened or went away. The transports
// know nothing of frames or answers; they never block and never touch a panel.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QIODevice;

class SensorTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SensorTransport() override = default;

    // Starts opening; opened(code) follows from the event loop (0, or a negative code of
    // link/linkerrors.h). A transport is opened once.
    virtual void open() = 0;
    // Closes without any signal: the owner's own close is no loss.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QIODevice& io() = 0;
    // Drops whatever the line delivered and nobody asked for yet (and, on a serial line, what the
    // driver still holds on both sides).
    virtual void discardPending() = 0;
    // How long the line is watched after the expected count arrived, for bytes right behind it.
    virtual int settleMs() const = 0;
    // Code for a write refused or not finished in time.
    virtual int writeFailedCode() const = 0;
    // Code for "nothing open to write to".
    virtual int notOpenCode() const = 0;

signals:
    void opened(int code);
    // The peer closed or reset the connection, or the device hung up, failed or was removed. Sent
    // once per opening, from the event loop, never from inside a call of the owner.
    void lost();
    void readyRead();
    void bytesWritten();
};

// A TCP connection to HOST:PORT; the connect is bounded by connectTimeoutMs.
std::unique_ptr<SensorTransport> MakeTcpTransport(const QString& host, int port, int connectTimeoutMs,
                                                  QObject* parent = nullptr);
// A serial device at 8N1 without handshake.
std::unique_ptr<SensorTransport> MakeSerialTransport(const QString& device, int baud,
                                                     QObject* parent = nullptr);
