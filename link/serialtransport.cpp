// The RS-232 line: a QSerialPort driven by its signals. A device that hangs up, fails or is
// removed keeps reporting itself readable; it is closed at once (from the event loop, never inside
// one of the port's own signals) and reported once as lost.
//
// While an answer is awaited the driver holds the bytes back until the count that is due is in
// (termios VMIN with VTIME 0 makes the device readable only then), so a frame costs a few wakeups
// instead of several system calls per byte. Before that, while the request and the answer cannot
// yet have crossed the wire, the line is not watched at all: a process watching a device is woken
// by the kernel for every byte that arrives, even when it then finds too few to be readable. The
// watch starts again a little before the answer can be complete; a hang-up meanwhile is noticed
// then, within the time of the exchange.
//
// When asked, the line is looked at once halfway through the request's own wire time: no answer can
// have begun then, so any byte found is stray, most often the rest of the answer before, pushed out
// of place by junk in front of it. That look replaces a watch right behind each frame of a stream,
// which would keep the line idle between the frames. It is only asked for behind an answer that
// came at the line's pace: a device that answers faster than its baud rate (a pseudo-terminal
// without pacing) could have answered by then.
#include "link/linkerrors.h"
#include "link/sensortransport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cmath>

#ifndef _WIN32
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#endif

namespace {

// The input queue of the port; unasked bytes are dropped as they come.
constexpr qint64 kInputQueueBytes = 1024;
// The most bytes a driver can be asked to hold back (VMIN is one byte).
constexpr int kMostHeldBytes = 255;
// How long before the answer can be complete the line is watched again. No answer is complete
// sooner than its request and itself take on the wire; the quiet time is rounded down to whole
// milliseconds, and a character time more allows for a driver that hands bytes on a little apart.
constexpr double kWatchLeadCharacters = 1.0;
// Below this the line is simply watched.
constexpr int kShortestQuietMs = 2;
// The early look comes at this share of the request's wire time and counts only while the request
// is still on the wire by this many characters: any later, the answer could be coming in already.
constexpr double kEarlyLookShare = 0.5;
constexpr double kEarlyLookMarginCharacters = 2.0;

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
        quiet_.setSingleShot(true);
        quiet_.setTimerType(Qt::PreciseTimer);
        connect(&quiet_, &QTimer::timeout, this, [this] {
            // A count already in when the wire time says it could not be: the line is faster than
            // its rate.
            answerPaced_ = driverQueued() < heldFor_;
            watchLine(true);
        });
        earlyLook_.setSingleShot(true);
        earlyLook_.setTimerType(Qt::PreciseTimer);
        connect(&earlyLook_, &QTimer::timeout, this, &SerialTransport::lookEarly);
    }
    ~SerialTransport() override { close(); }

    void open() override {
        const int code = openNow();
        if (code == 0) open_ = true;
        QTimer::singleShot(0, this, [this, code] { emit opened(code); });
    }
    void close() override {
        quiet_.stop();
        earlyLook_.stop();
        open_ = false;
        if (port_.isOpen()) port_.close();
    }
    bool isOpen() const override { return open_; }
    QIODevice& io() override { return port_; }
    qint64 discardPending() override {
        if (!open_) return 0;
        const qint64 n = port_.bytesAvailable() + driverQueued();
        if (n == 0) return 0;
        port_.clear(QSerialPort::Input);
        // A queue that was full stopped reading from the device; setting the size starts it again.
        port_.setReadBufferSize(kInputQueueBytes);
        return n;
    }
    void awaitAnswer(int requestBytes, int answerBytes, bool lookEarly) override {
        expectBytes(answerBytes);
        answerPaced_ = false;
        requestClock_.start();
        requestSeconds_ = requestBytes * charSeconds();
        const double wire = (requestBytes + answerBytes) * charSeconds();
        const double quiet = wire - kWatchLeadCharacters * charSeconds();
        const int quietMs = static_cast<int>(std::floor(quiet * 1000.0));
        if (quietMs < kShortestQuietMs || !watchLine(false)) return;
        quiet_.start(quietMs);
        if (lookEarly) earlyLook_.start(static_cast<int>(std::floor(kEarlyLookShare * requestSeconds_ * 1000.0)));
    }
    bool answerPaced() const override { return open_ && answerPaced_; }
    void expectBytes(int count) override {
        // Between exchanges every byte is taken as it comes.
        if (count <= 1 && quiet_.isActive()) {
            quiet_.stop();
            earlyLook_.stop();
            watchLine(true);
        }
#ifndef _WIN32
        const int wake = std::clamp(count, 1, kMostHeldBytes);
        if (!port_.isOpen() || wake == heldFor_) return;
        // The line's settings are read once after the port set them at open: the wake count
        // changes twice an exchange.
        if (heldFor_ == 0 && tcgetattr(static_cast<int>(port_.handle()), &line_) != 0) return;
        line_.c_cc[VMIN] = static_cast<cc_t>(wake);
        line_.c_cc[VTIME] = 0;
        if (tcsetattr(static_cast<int>(port_.handle()), TCSANOW, &line_) == 0) heldFor_ = wake;
#else
        (void)count;
#endif
    }
    bool byteRightBehind() override {
        if (!open_) return false;
#ifndef _WIN32
        expectBytes(1); // readable from the first byte on
        if (driverQueued() > 0) return true;
        const long watchNs = static_cast<long>(1.5 * charSeconds() * 1e9);
        pollfd line{static_cast<int>(port_.handle()), POLLIN, 0};
        const timespec watch{watchNs / 1000000000L, watchNs % 1000000000L};
        if (ppoll(&line, 1, &watch, nullptr) <= 0) return false;
        // A hang-up also wakes the watch; it is reported by the port, not taken for a byte.
        return driverQueued() > 0;
#else
        return false;
#endif
    }
    void readHeldBytes() override {
        if (!open_) return;
        if (quiet_.isActive()) {
            quiet_.stop();
            earlyLook_.stop();
            watchLine(true);
        }
        expectBytes(1);
        if (driverQueued() > 0) port_.waitForReadyRead(0);
    }
    int writeFailedCode() const override { return RS_UNKNOWN_IO_ERROR; }
    int notOpenCode() const override { return RS_PORT_NOT_OPEN; }

private:
    double charSeconds() const { return baud_ > 0 ? 10.0 / baud_ : 10.0 / 19200; }

    void lookEarly() {
        if (!open_) return;
        const double latest = requestSeconds_ - kEarlyLookMarginCharacters * charSeconds();
        if (static_cast<double>(requestClock_.nsecsElapsed()) / 1e9 > latest) return; // too late to tell
        const qint64 stray = discardPending();
        emit lookedEarly(stray);
    }

    // The port's own watch of the device (its read notifier); false where the port has none that
    // can be found, and the line is then watched throughout.
    bool watchLine(bool on) {
        for (QSocketNotifier* n : port_.findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly)) {
            if (n->type() != QSocketNotifier::Read) continue;
            n->setEnabled(on);
            return true;
        }
        return false;
    }

    // Bytes the driver holds that the port has not read yet.
    qint64 driverQueued() {
#ifndef _WIN32
        int n = 0;
        if (ioctl(static_cast<int>(port_.handle()), FIONREAD, &n) == 0) return n;
#endif
        return 0;
    }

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
        heldFor_ = 0;
        expectBytes(1);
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
    QTimer quiet_; // while the answer cannot be complete yet
    QTimer earlyLook_;
    QElapsedTimer requestClock_; // since the request was handed to the port
    double requestSeconds_ = 0;  // its wire time
    bool answerPaced_ = false;   // the count was not in yet when the quiet time ended
    QString device_;
    int baud_;
    bool open_ = false;
    int heldFor_ = 0; // the driver's wake count as last set; 0 until set after the port opened
#ifndef _WIN32
    termios line_{}; // the line's settings, as last set
#endif
};

} // namespace

std::unique_ptr<SensorTransport> MakeSerialTransport(const QString& device, int baud, QObject* parent) {
    return std::make_unique<SerialTransport>(device, baud, parent);
}
