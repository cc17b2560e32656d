// SPDX-License-Identifier: Apache-2.0
#include "sim/ptyrunner.h"

#include "sim/session.h"
#include "sim/simloop.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

bool MakeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

// Points linkPath at device; refuses to replace anything but a symbolic link.
bool LinkDevice(const std::string& linkPath, const std::string& device, std::string& error) {
    struct stat st {};
    if (lstat(linkPath.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = linkPath + " exists and is not a link; not replacing it";
            return false;
        }
        if (unlink(linkPath.c_str()) != 0) {
            error = SystemError("cannot remove stale link " + linkPath);
            return false;
        }
    }
    if (symlink(device.c_str(), linkPath.c_str()) != 0) {
        error = SystemError("cannot create link " + linkPath);
        return false;
    }
    return true;
}

// The longest wait for a due byte done by sleeping rather than by the loop's timer.
constexpr double kLongestInlineWait = 0.0011;

void SleepSeconds(double seconds) {
    const long ns = static_cast<long>(seconds * 1e9);
    const timespec t{ns / 1000000000L, ns % 1000000000L};
    nanosleep(&t, nullptr);
}

// A hang-up waits this long at most for the PC to take the bytes written before it, looking every
// few milliseconds.
constexpr double kLongestHangUpWait = 1.0;
constexpr int kHangUpLookMs = 2;

// The PC's side has bytes it would be woken for: in raw mode as many as its driver waits for (VMIN).
// The look also moves what the kernel still holds on the way into the terminal's queue first.
bool PcWouldRead(int slave) {
    pollfd look{slave, POLLIN, 0};
    return poll(&look, 1, 0) == 1 && (look.revents & POLLIN) != 0;
}

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

} // namespace

// One pseudo-terminal and its session, woken by the loop when the PC writes, when the line takes
// more bytes, or when a byte is due.
class PtyLine : public QObject {
public:
    PtyLine(SimulatedSensor& sensor, std::function<FaultPlan()> faults, int baud)
        : session_(sensor, std::move(faults), baud), timer_(this) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { service(); });
    }

    ~PtyLine() override { close(); }

    bool open(const std::string& linkPath, std::string& error) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            error = SystemError("cannot open a pseudo-terminal");
            return false;
        }
        // Neither end goes to a child of this process (a program a test starts on the line would
        // hold both ends of it).
        fcntl(master_, F_SETFD, FD_CLOEXEC);
        device_ = ptsname(master_);
        slave_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        // Raw: no echo of the sensor's answers back to itself, no line editing of binary frames.
        if (slave_ < 0 || !MakeRaw(slave_)) {
            error = SystemError("cannot set up " + device_);
            return false;
        }
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        if (!LinkDevice(linkPath, device_, error)) return false;
        linkPath_ = linkPath;
        readable_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
        writable_ = new QSocketNotifier(master_, QSocketNotifier::Write, this);
        writable_->setEnabled(false);
        QObject::connect(readable_, &QSocketNotifier::activated, this, [this] { read(); });
        QObject::connect(writable_, &QSocketNotifier::activated, this, [this] { service(); });
        return true;
    }

    const std::string& device() const { return device_; }

    void sendUnasked(std::size_t count) {
        session_.queueUnasked(count, SimNow());
        service();
    }

private:
    void read() {
        uint8_t buf[4096];
        // Past the session's bound the requests wait in the line until the PC takes its answers.
        while (session_.takesMore(backlog_.size())) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                if (!silent_) session_.receive(buf, static_cast<std::size_t>(n), SimNow());
                continue;
            }
            // Nothing more for now; anything else would wake the loop again and again.
            if (n < 0 && errno != EAGAIN && errno != EINTR) lineFailed_ = true;
            break;
        }
        service();
    }

    void service() {
        if (master_ < 0) return; // hung up
        // The loop's timers count whole milliseconds: the timer wakes the line up to a millisecond
        // early, and the rest is slept here, so that a byte leaves when the wire delivers it and
        // not up to a millisecond late (a real line's bytes follow each other exactly).
        const double wait = session_.nextDue() - SimNow();
        if (wait > 0.0 && wait < kLongestInlineWait) SleepSeconds(wait);
        const std::vector<uint8_t> due = session_.takeDue(SimNow());
        if (!silent_) backlog_.insert(backlog_.end(), due.begin(), due.end());
        if (session_.closeDue() && !silent_) {
            silent_ = true;
            if (session_.hardClose()) hangUpBy_ = SimNow() + kLongestHangUpWait;
        }
        writeBacklog();
        if (hangUpBy_ > 0.0) {
            hangUpOnceTaken();
            return;
        }
        writable_->setEnabled(!backlog_.empty());
        readable_->setEnabled(!lineFailed_ && session_.takesMore(backlog_.size()));
        const double next = session_.nextDue();
        if (std::isfinite(next))
            timer_.start(static_cast<int>(std::max(0.0, std::floor((next - SimNow()) * 1000.0))));
        else
            timer_.stop();
    }

    void writeBacklog() {
        if (backlog_.empty()) return;
        const ssize_t n = write(master_, backlog_.data(), backlog_.size());
        if (n > 0) backlog_.erase(backlog_.begin(), backlog_.begin() + n);
    }

    // The adapter is pulled once the PC has taken what its driver hands it of the bytes written
    // before: closing the master drops a terminal's unread input, and a whole last answer would be
    // lost or not depending on how soon the PC ran. Bytes the driver holds back for a count that
    // does not come go down with the line, as on a real adapter. Then both ends go and the device
    // disappears, so the PC's side reads a hang-up. Its name goes with it, as an adapter's does: the
    // kernel gives the freed /dev/pts number to the next terminal opened anywhere, and a PC
    // connecting again through the link must not reach that. A PC that does not read is not waited
    // for past a bound.
    void hangUpOnceTaken() {
        if ((backlog_.empty() && !PcWouldRead(slave_)) || SimNow() >= hangUpBy_) {
            close();
            return;
        }
        writable_->setEnabled(!backlog_.empty());
        readable_->setEnabled(false);
        timer_.start(kHangUpLookMs);
    }

    void closeLine() {
        timer_.stop();
        // The notifiers are off before their descriptor goes; one of them may be calling us now.
        for (QSocketNotifier* n : {readable_, writable_}) {
            if (!n) continue;
            n->setEnabled(false);
            n->deleteLater();
        }
        readable_ = writable_ = nullptr;
        CloseFd(slave_);
        CloseFd(master_);
    }

    void close() {
        // The link goes first: a PC that connects again as soon as it reads the hang-up finds no
        // name, never the number the close frees.
        if (!linkPath_.empty()) {
            // Only our own link goes; someone may have pointed the path elsewhere meanwhile.
            char target[256] = {};
            const ssize_t n = readlink(linkPath_.c_str(), target, sizeof target - 1);
            if (n > 0 && device_ == std::string(target, static_cast<std::size_t>(n)))
                unlink(linkPath_.c_str());
            linkPath_.clear();
        }
        closeLine();
    }

    SimSession session_;
    QTimer timer_;
    QSocketNotifier* readable_ = nullptr;
    QSocketNotifier* writable_ = nullptr;
    std::string linkPath_;
    std::string device_;
    int master_ = -1;
    int slave_ = -1;               // kept open so the line stays up while the PC has the port closed
    std::vector<uint8_t> backlog_; // due but not yet taken by the line
    bool silent_ = false;          // a closed line: nothing goes in or out any more
    bool lineFailed_ = false;      // reading the line failed: not to be read again
    double hangUpBy_ = 0.0;        // a hang-up is due: the line goes at the latest then
};

PtyRunner::PtyRunner(SimulatedSensor& sensor, std::function<FaultPlan()> faults, SimLoop& loop)
    : sensor_(sensor), faults_(std::move(faults)), loop_(loop) {}

PtyRunner::~PtyRunner() {
    stop();
}

bool PtyRunner::start(const std::string& linkPath, int baud, std::string& error) {
    stop();
    loop_.run([&] {
        line_ = new PtyLine(sensor_, faults_, baud);
        if (line_->open(linkPath, error)) {
            device_ = line_->device();
            return;
        }
        delete line_;
        line_ = nullptr;
    });
    return line_ != nullptr;
}

void PtyRunner::stop() {
    if (!line_) return;
    loop_.run([this] { delete line_; });
    line_ = nullptr;
}

void PtyRunner::sendUnasked(std::size_t count) {
    if (line_) loop_.run([this, count] { line_->sendUnasked(count); });
}
