#include "sim/ptyrunner.h"

#include "sim/session.h"

#include <cerrno>
#include <cmath>
#include <cstring>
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

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

} // namespace

PtyRunner::PtyRunner(SimulatedSensor& sensor, std::function<FaultPlan()> faults)
    : sensor_(sensor), faults_(std::move(faults)) {}

PtyRunner::~PtyRunner() {
    stop();
}

bool PtyRunner::start(const std::string& linkPath, int baud, std::string& error) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error = SystemError("cannot open a pseudo-terminal");
        stop();
        return false;
    }
    device_ = ptsname(master_);
    slave_ = open(device_.c_str(), O_RDWR | O_NOCTTY);
    // Raw: no echo of the sensor's answers back to itself, no line editing of binary frames.
    if (slave_ < 0 || !MakeRaw(slave_) || pipe(wakePipe_) != 0) {
        error = SystemError("cannot set up " + device_);
        stop();
        return false;
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (!LinkDevice(linkPath, device_, error)) {
        stop();
        return false;
    }
    linkPath_ = linkPath;
    stopping_ = false;
    thread_ = std::thread([this, baud] { run(baud); });
    return true;
}

void PtyRunner::stop() {
    if (thread_.joinable()) {
        stopping_ = true;
        wake();
        thread_.join();
    }
    if (!linkPath_.empty()) {
        // Only our own link goes; someone may have pointed the path elsewhere meanwhile.
        char target[256] = {};
        const ssize_t n = readlink(linkPath_.c_str(), target, sizeof target - 1);
        if (n > 0 && device_ == std::string(target, static_cast<std::size_t>(n))) unlink(linkPath_.c_str());
        linkPath_.clear();
    }
    CloseFd(wakePipe_[0]);
    CloseFd(wakePipe_[1]);
    CloseFd(slave_);
    CloseFd(master_);
}

void PtyRunner::wake() {
    const char c = 1;
    if (wakePipe_[1] >= 0) [[maybe_unused]]
        auto n = write(wakePipe_[1], &c, 1);
}

void PtyRunner::sendUnasked(std::size_t count) {
    {
        std::lock_guard lock(unaskedMutex_);
        unaskedRequested_ += count;
    }
    wake();
}

void PtyRunner::run(int baud) {
    SimSession session(sensor_, faults_, baud);
    std::vector<uint8_t> backlog; // due but not yet taken by the line
    bool silent = false;          // a closed line: nothing goes in or out any more
    uint8_t buf[4096];
    while (!stopping_) {
        {
            std::lock_guard lock(unaskedMutex_);
            if (unaskedRequested_ > 0) session.queueUnasked(unaskedRequested_, SimNow());
            unaskedRequested_ = 0;
        }
        const std::vector<uint8_t> due = session.takeDue(SimNow());
        if (!silent) backlog.insert(backlog.end(), due.begin(), due.end());
        if (session.closeDue() && !silent) {
            silent = true;
            if (session.hardClose()) {
                // The adapter is pulled: what was written is flushed, then both ends go and the
                // device disappears, so the PC's side reads a hang-up.
                if (!backlog.empty()) [[maybe_unused]]
                    auto n = write(master_, backlog.data(), backlog.size());
                backlog.clear();
                tcdrain(master_);
                CloseFd(slave_);
                CloseFd(master_);
                break;
            }
        }
        if (!backlog.empty()) {
            const ssize_t n = write(master_, backlog.data(), backlog.size());
            if (n > 0) backlog.erase(backlog.begin(), backlog.begin() + n);
        }

        const double next = session.nextDue();
        timespec timeout{0, 50'000'000}; // stop requests also come through the wake pipe
        if (std::isfinite(next)) {
            const double wait = std::clamp(next - SimNow(), 0.0, 0.05);
            timeout.tv_sec = 0;
            timeout.tv_nsec = static_cast<long>(wait * 1e9);
        }
        pollfd fds[2] = {{master_, static_cast<short>(POLLIN | (backlog.empty() ? 0 : POLLOUT)), 0},
                         {wakePipe_[0], POLLIN, 0}};
        if (ppoll(fds, 2, &timeout, nullptr) < 0 && errno != EINTR) break;
        if (fds[1].revents & POLLIN) [[maybe_unused]]
            auto n = read(wakePipe_[0], buf, sizeof buf);
        if (fds[0].revents & POLLIN) {
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0 && !silent) session.receive(buf, static_cast<std::size_t>(n), SimNow());
        }
    }
}
