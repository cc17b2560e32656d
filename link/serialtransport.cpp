// The RS-232 line: a QSerialPort driven by its signals. A device that hangs up, fails or is
// removed keeps reporting itself readable; it is closed at once (from the event loop, never inside
// one of the port's own signals) and reported once as lost.
#include "link/linkerrors.h"
#include "link/sensortransport.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QTimer>

namespace {

// A few byte times at 19200 baud: bytes right behind a complete answer (junk sent before it, a
// longer answer) make it too long instead of being taken for its end.
constexpr int kSettleMs = 2;
// The input queue of the port; unasked bytes are dropped as they come.
constexpr qint64 kInputQueueBytes = 1024;

int OpenErrorCode(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return RS_NO_PORT_FOUND;
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
    case QSerialPort::UnsupportedOperationError:
        return RS_CANNOT_OPEN_PORT;
    default:
        return RS_UNKNOWN_SYS_ERROR;
    }
}

bool IsFailure(QSerialPort::SerialPortError error) {
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
           error == QSerialPort::WriteError;
}

class SerialTransport final : public SensorTransport {
public:
    SerialTransport(const QString& device, int baud, QObject* parent)
        : SensorTransport(parent), device_(device), baud_(baud) {
        connect(&port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
            if (IsFailure(e)) loseLater();
        });
        connect(&port_, &QSerialPort::readyRead, this, &SensorTransport::readyRead);
        connect(&port_, &QSerialPort::bytesWritten, this, &SensorTransport::bytesWritten);
    }
    ~SerialTransport() override { close(); }

    void open() override {
        const int code = openNow();
        if (code == 0) open_ = true;
        QTimer::singleShot(0, this, [this, code] { emit opened(code); });
    }
    void close() override {
        open_ = false;
        if (port_.isOpen()) port_.close();
    }
    bool isOpen() const override { return open_; }
    QIODevice& io() override { return port_; }
    void discardPending() override {
        if (!open_) return;
        port_.clear(QSerialPort::Input);
        // A queue that was full stopped reading from the device; setting the size starts it again.
        port_.setReadBufferSize(kInputQueueBytes);
    }
    int settleMs() const override { return kSettleMs; }
    int writeFailedCode() const override { return RS_UNKNOWN_IO_ERROR; }
    int notOpenCode() const override { return RS_PORT_NOT_OPEN; }

private:
    int openNow() {
#ifndef _WIN32
        if (!QFileInfo::exists(device_)) return RS_NO_PORT_FOUND;
#endif
        port_.setPortName(device_);
        port_.setReadBufferSize(kInputQueueBytes);
        if (!port_.open(QIODevice::ReadWrite)) return OpenErrorCode(port_.error());
        const bool settings =
            baud_ > 0 && port_.setBaudRate(baud_) && port_.setDataBits(QSerialPort::Data8) &&
            port_.setParity(QSerialPort::NoParity) && port_.setStopBits(QSerialPort::OneStop) &&
            port_.setFlowControl(QSerialPort::NoFlowControl);
        if (!settings) {
            port_.close();
            return RS_INTERNAL_ERROR;
        }
        port_.clear(QSerialPort::AllDirections);
        return 0;
    }
    void loseLater() {
        if (!open_) return;
        open_ = false;
        QTimer::singleShot(0, this, [this] {
            if (port_.isOpen()) port_.close();
            emit lost();
        });
    }

    QSerialPort port_;
    QString device_;
    int baud_;
    bool open_ = false;
};

} // namespace

std::unique_ptr<SensorTransport> MakeSerialTransport(const QString& device, int baud, QObject* parent) {
    return std::make_unique<SerialTransport>(device, baud, parent);
}
