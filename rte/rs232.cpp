// Serial ports on QSerialPort. Port numbers map to devices through ComPortDevice; the input queue is
// the port's read buffer, capped at the queue size given when the port was opened.
#include "rte/rs232.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPort>

#include <algorithm>
#include <map>
#include <memory>

namespace {

struct ComPort {
    QSerialPort serial;
    double timeoutSeconds = 10.0;
    qint64 inputQueueSize = 1024;
    bool failed = false; // the device hung up or failed; the port closes at the next chance
};

std::map<int, std::unique_ptr<ComPort>>& Ports() {
    static std::map<int, std::unique_ptr<ComPort>> ports;
    return ports;
}

ComLostCallback g_lostCallback = nullptr;

// A hung-up device keeps reporting itself readable; the port must close, or every turn of the event
// loop would read nothing from it again.
bool IsFailure(QSerialPort::SerialPortError error) {
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
           error == QSerialPort::WriteError;
}

// Closes a failed port and tells the owner from the event loop. Never called from inside one of the
// port's own signals or waits: the port object is destroyed here.
void Lose(int port) {
    auto it = Ports().find(port);
    if (it == Ports().end() || !it->second->failed) return;
    it->second->serial.close();
    Ports().erase(it);
    if (g_lostCallback && QCoreApplication::instance())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [port] {
                if (g_lostCallback) g_lostCallback(port);
            },
            Qt::QueuedConnection);
}

// The open port, or null; a port whose device failed is closed on the way.
ComPort* FindOpen(int port) {
    auto it = Ports().find(port);
    if (it == Ports().end()) return nullptr;
    if (it->second->failed) {
        Lose(port);
        return nullptr;
    }
    return it->second.get();
}

// After a call into the port: a failure seen meanwhile closes it and the call reports an I/O error.
bool LostDuringCall(int port) {
    auto it = Ports().find(port);
    if (it == Ports().end() || !it->second->failed) return false;
    Lose(port);
    return true;
}

int TimeoutMs(const ComPort& p) {
    return static_cast<int>(p.timeoutSeconds * 1000.0);
}

// Moves what the device holds into the input queue, also when no event loop runs.
void PullPending(ComPort& p) {
    p.serial.waitForReadyRead(0);
    p.serial.clearError();
}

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

bool ApplyLineSettings(QSerialPort& s, long baudRate, int parity, int dataBits, int stopBits) {
    static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                   QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                   QSerialPort::SpaceParity};
    if (baudRate <= 0 || parity < 0 || parity > 4 || dataBits < 5 || dataBits > 8 || stopBits < 1 ||
        stopBits > 2)
        return false;
    return s.setBaudRate(static_cast<qint32>(baudRate)) && s.setParity(parities[parity]) &&
           s.setDataBits(static_cast<QSerialPort::DataBits>(dataBits)) &&
           s.setStopBits(stopBits == 1 ? QSerialPort::OneStop : QSerialPort::TwoStop) &&
           s.setFlowControl(QSerialPort::NoFlowControl);
}

} // namespace

int OpenComConfig(int port, const std::string& deviceName, long baudRate, int parity, int dataBits,
                  int stopBits, int inputQueueSize, int outputQueueSize) {
    if (port < 1 || port > RS_MAX_PORT) return RS_INVALID_PORT_NUM;
    CloseCom(port);
    if (inputQueueSize < 0 || outputQueueSize < 0) return RS_INTERNAL_ERROR;
    const std::string device = deviceName.empty() ? ComPortDevice(port) : deviceName;
#ifndef _WIN32
    if (!QFileInfo::exists(QString::fromStdString(device))) return RS_NO_PORT_FOUND;
#endif
    auto p = std::make_unique<ComPort>();
    p->inputQueueSize = inputQueueSize > 0 ? inputQueueSize : 1024;
    p->serial.setPortName(QString::fromStdString(device));
    p->serial.setReadBufferSize(p->inputQueueSize);
    if (!p->serial.open(QIODevice::ReadWrite)) return OpenErrorCode(p->serial.error());
    if (!ApplyLineSettings(p->serial, baudRate, parity, dataBits, stopBits)) return RS_INTERNAL_ERROR;
    // The error signal only notes the failure; the port is closed outside the port's own call.
    QObject::connect(&p->serial, &QSerialPort::errorOccurred, &p->serial,
                     [raw = p.get(), port](QSerialPort::SerialPortError error) {
                         if (!IsFailure(error) || raw->failed) return;
                         raw->failed = true;
                         // Queued on the application: the port object goes in Lose, which must not
                         // run inside one of its own events.
                         QMetaObject::invokeMethod(
                             QCoreApplication::instance(), [port] { Lose(port); }, Qt::QueuedConnection);
                     });
    Ports()[port] = std::move(p);
    return 0;
}

void SetComLostCallback(ComLostCallback callback) {
    g_lostCallback = callback;
}

int CloseCom(int port) {
    if (port < 1 || port > RS_MAX_PORT) return RS_INVALID_PORT_NUM;
    auto it = Ports().find(port);
    if (it == Ports().end()) return RS_PORT_NOT_OPEN;
    it->second->serial.close();
    Ports().erase(it);
    return 0;
}

bool IsComOpen(int port) {
    return FindOpen(port) != nullptr;
}

int SetComTime(int port, double timeoutSeconds) {
    ComPort* p = FindOpen(port);
    if (!p) return RS_PORT_NOT_OPEN;
    p->timeoutSeconds = timeoutSeconds > 0.0 ? timeoutSeconds : 0.0;
    return 0;
}

int SetCTSMode(int port, int mode) {
    ComPort* p = FindOpen(port);
    if (!p) return RS_PORT_NOT_OPEN;
    const bool ok =
        p->serial.setFlowControl(mode == 0 ? QSerialPort::NoFlowControl : QSerialPort::HardwareControl);
    return ok ? 0 : RS_UNKNOWN_IO_ERROR;
}

int FlushInQ(int port) {
    ComPort* p = FindOpen(port);
    if (!p) return RS_PORT_NOT_OPEN;
    p->serial.clear(QSerialPort::Input);
    // A queue that was full stopped reading from the device; setting the size starts it again.
    p->serial.setReadBufferSize(p->inputQueueSize);
    return 0;
}

int FlushOutQ(int port) {
    ComPort* p = FindOpen(port);
    if (!p) return RS_PORT_NOT_OPEN;
    p->serial.clear(QSerialPort::Output);
    return 0;
}

int ComWrt(int port, const char* buffer, int count) {
    ComPort* p = FindOpen(port);
    if (!p) return RS_PORT_NOT_OPEN;
    if (count < 0 || (count > 0 && !buffer)) return RS_INTERNAL_ERROR;
    if (count == 0) return 0;
    if (p->serial.write(buffer, count) != count) {
        LostDuringCall(port);
        return RS_UNKNOWN_IO_ERROR;
    }
    QElapsedTimer clock;
    clock.start();
    while (p->serial.bytesToWrite() > 0) {
        const qint64 left = TimeoutMs(*p) - clock.elapsed();
        if (left <= 0) return RS_TIMEOUT;
        if (!p->serial.waitForBytesWritten(static_cast<int>(left)) &&
            p->serial.error() != QSerialPort::TimeoutError && p->serial.error() != QSerialPort::NoError) {
            LostDuringCall(port);
            return RS_UNKNOWN_IO_ERROR;
        }
        if (p->failed) break;
    }
    if (LostDuringCall(port)) return RS_UNKNOWN_IO_ERROR;
    p->serial.clearError();
    return count;
}

int GetInQLen(int port) {
    ComPort* p = FindOpen(port);
    if (!p) return RS_PORT_NOT_OPEN;
    PullPending(*p);
    if (LostDuringCall(port)) return RS_UNKNOWN_IO_ERROR;
    return static_cast<int>(std::min(p->serial.bytesAvailable(), p->inputQueueSize));
}

int ComRd(int port, char* buffer, int count) {
    ComPort* p = FindOpen(port);
    if (!p) return RS_PORT_NOT_OPEN;
    if (count < 0 || (count > 0 && !buffer)) return RS_INTERNAL_ERROR;
    QElapsedTimer clock;
    clock.start();
    int got = 0;
    while (got < count) {
        const qint64 n = p->serial.read(buffer + got, count - got);
        if (n < 0) return RS_UNKNOWN_IO_ERROR;
        got += static_cast<int>(n);
        if (got == count) break;
        const qint64 left = TimeoutMs(*p) - clock.elapsed();
        if (left <= 0 || p->failed || !p->serial.waitForReadyRead(static_cast<int>(left))) break;
    }
    // What was read before a hang-up is handed over; the next call finds the port closed.
    if (p->failed) return got;
    p->serial.clearError();
    return got;
}
