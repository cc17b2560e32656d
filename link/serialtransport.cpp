// SPDX-License-Identifier: Apache-2.0
// The RS-232 line: a QSerialPort driven by its signals. A device that hangs up, fails or is
// removed keeps reporting itself readable; it is closed at once (from the event loop, never inside
// one of the port's own signals) and reported once as lost.
//
// An answer is awaited by its time on the wire. While the request and the answer cannot yet have
// crossed it, the line is not watched at all: a process watching a device is woken by the kernel for
// every byte that arrives, even when it then finds too few to be readable. A little before the
// answer can be complete the line is looked at once. The rest is waited for by the driver (termios
// VMIN with VTIME 0 makes the device readable only when the count that is due is in), and a hang-up
// meanwhile is noticed within the time of the exchange. An answer that wants the look right behind
// it (a frame that is shown at once) would cost a second sleep for that look: there the bytes still
// missing, which come a character time each at the line's pace, and the look are slept off in place
// together when they are few, and the answer is taken in one read.
//
// When asked, the line is looked at once halfway through the request's own wire time: no answer can
// have begun then, so any byte found is stray, most often the rest of the answer before, pushed out
// of place by junk in front of it. That look replaces a watch right behind each frame of a stream,
// which would keep the line idle between the frames. It is only asked for behind an answer that
// came at the line's pace: a device that answers faster than its baud rate (a pseudo-terminal
// without pacing) could have answered by then.
#include "link/linkerrors.h"
#include "link/transportbackends.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

#ifndef _WIN32
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// The input queue of the port; unasked bytes are dropped as they come.
constexpr qint64 kInputQueueBytes = 1024;
// The most bytes a driver can be asked to hold back (VMIN is one byte).
constexpr int kMostHeldBytes = 255;
// How long before the answer can be complete the line is looked at: a timer of whole milliseconds
// comes up to a millisecond late, and half a character time more keeps it before the answer's end,
// where the bytes still missing tell that the answer comes at the line's pace.
constexpr double kTimerLateSeconds = 0.001;
constexpr double kWatchLeadCharacters = 0.5;
// Below this the line is simply watched.
constexpr int kShortestQuietMs = 2;
// The bytes still missing at the end of the quiet time are slept off in place when that takes no
// longer than this; otherwise the driver's count wakes the line.
constexpr double kLongestInlineWaitSeconds = 0.003;
// Slept beyond the last missing byte: a byte that junk in front of the answer pushed behind it comes
// a character time after it (the look right behind).
constexpr double kLookBehindCharacters = 1.5;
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
        connect(&quiet_, &QTimer::timeout, this, &SerialTransport::quietEnded);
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
    qint64 writeRequest(const QByteArray& frame, bool answerFollows) override {
#ifndef _WIN32
        // A request written straight to the device costs one call instead of a turn of the loop for
        // the port's write watch; its answer tells that it left. Whatever the device does not take
        // at once (or refuses) goes the port's way, which reports a failure as before.
        if (answerFollows && open_ && port_.isOpen() && port_.bytesToWrite() == 0) {
            const ssize_t n = ::write(static_cast<int>(port_.handle()), frame.constData(),
                                      static_cast<size_t>(frame.size()));
            if (n == frame.size()) return n;
            const qint64 taken = std::max<qint64>(n, 0);
            const qint64 rest = port_.write(frame.constData() + taken, frame.size() - taken);
            return rest < 0 ? rest : taken + rest;
        }
#else
        (void)answerFollows;
#endif
        return port_.write(frame);
    }
    qint64 discardPending() override {
        if (!open_) return 0;
        const qint64 n = port_.bytesAvailable() + driverQueued();
        if (n == 0) return 0;
        port_.clear(QSerialPort::Input);
        // A queue that was full stopped reading from the device; setting the size starts it again.
        port_.setReadBufferSize(kInputQueueBytes);
        return n;
    }
    void awaitAnswer(const AnswerWait& wait) override {
        answerPaced_ = false;
        lookBehind_ = wait.lookBehind;
        expected_ = wait.answerBytes;
        // The request leaves now rather than at the loop's next turn: its wire time counts from here.
        port_.flush();
        requestClock_.start();
        requestSeconds_ = wait.requestBytes * charSeconds();
        const double wire = (wait.requestBytes + wait.answerBytes) * charSeconds();
        const double quiet = wire - kTimerLateSeconds - kWatchLeadCharacters * charSeconds();
        const int quietMs = static_cast<int>(std::floor(quiet * 1000.0));
        if (quietMs < kShortestQuietMs || !watchLine(false)) {
            expectBytes(wait.answerBytes);
            return;
        }
        quiet_.start(quietMs);
        if (wait.lookEarly)
            earlyLook_.start(static_cast<int>(std::floor(kEarlyLookShare * requestSeconds_ * 1000.0)));
    }
    bool answerPaced() const override {
        return open_ && answerPaced_;
    }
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
        // Slept off behind the answer's last byte, and read since.
        if (lookedBehind_) return false;
        if (driverQueued() > 0) return true;
        const long watchNs = static_cast<long>(kLookBehindCharacters * charSeconds() * 1e9);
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

private:
    double charSeconds() const {
        return baud_ > 0 ? 10.0 / baud_ : 10.0 / kDefaultBaud;
    }

    void lookEarly() {
        if (!open_) return;
        const double latest = requestSeconds_ - kEarlyLookMarginCharacters * charSeconds();
        if (static_cast<double>(requestClock_.nsecsElapsed()) / 1e9 > latest) return; // too late to tell
        const qint64 stray = discardPending();
        emit lookedEarly(stray);
    }

    // The answer can be nearly complete now.
    void quietEnded() {
        const qint64 in = driverQueued();
        // A count already in when the wire time says it could not be: the line is faster than its
        // rate.
        answerPaced_ = in < expected_;
        if (answerPaced_ && lookBehind_ && takeAtPace(expected_ - in)) return;
        expectBytes(static_cast<int>(std::max<qint64>(1, expected_ - in)));
        watchLine(true);
    }

    // The missing bytes of an answer that comes at the line's pace and the look right behind it,
    // slept off in place when they are few; then what came is read at once. False when that would
    // take too long. Bytes still missing then are woken for by the driver's count, and the look
    // right behind their last one is made as for any answer. (An answer taken without that look is
    // woken for by the driver's count at once: the same one wake-up, at its last byte.)
    bool takeAtPace(qint64 missing) {
#ifndef _WIN32
        const double seconds = (static_cast<double>(missing) + kLookBehindCharacters) * charSeconds();
        if (seconds > kLongestInlineWaitSeconds) return false;
        const long ns = static_cast<long>(seconds * 1e9);
        timespec rest{ns / 1000000000L, ns % 1000000000L};
        while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
        }
        watchLine(true);
        // readyRead follows from inside this call: a count reached there had the look behind it
        // already, and more than the count makes the answer too long.
        lookedBehind_ = true;
        port_.waitForReadyRead(0);
        lookedBehind_ = false;
        return true;
#else
        (void)missing;
        return false;
#endif
    }

    // The port's own watch of the device (its read notifier); false where the port has none that
    // can be found, and the line is then watched throughout.
    bool watchLine(bool on) {
        if (!readNotifier_) {
            for (QSocketNotifier* n : port_.findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly))
                if (n->type() == QSocketNotifier::Read) readNotifier_ = n;
        }
        if (!readNotifier_) return false;
        readNotifier_->setEnabled(on);
        return true;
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
    bool lookBehind_ = false;    // the answer awaited wants the look right behind it
    bool lookedBehind_ = false;  // while the bytes read after the look behind are taken
    // The port's read notifier, found once.
    QPointer<QSocketNotifier> readNotifier_;
    qint64 expected_ = 0; // bytes of the answer awaited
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
