// SPDX-License-Identifier: Apache-2.0
// Modbus clients for the bridge tests: libmodbus's own client on the bridge's port, raw sockets for
// the slow and the bad ones, and a sensor's frame rate read from its counter registers.
#pragma once

#include "bridgetestsupport.h"

#include <modbus/modbus.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <thread>

namespace hue3::bridgetest {

constexpr int kRegisters = 14;
using Block = std::array<uint16_t, kRegisters>;

enum Reg { kState = 0, kSeconds = 1, kCountHigh = 2, kCountLow = 3, kRed = 4, kCalcmode = 13 };

class Client {
public:
    explicit Client(int port) : ctx_(modbus_new_tcp("127.0.0.1", port)) {
        modbus_set_response_timeout(ctx_, 2, 0);
    }
    ~Client() {
        modbus_close(ctx_);
        modbus_free(ctx_);
    }
    bool connect() { return modbus_connect(ctx_) == 0; }
    // 0, or the errno of the failure (EMBXILFUN, EMBXILADD, ...).
    int read(int unit, Block& regs, bool holding = false, int address = 0, int count = kRegisters) {
        modbus_set_slave(ctx_, unit);
        const int n = holding ? modbus_read_registers(ctx_, address, count, regs.data())
                              : modbus_read_input_registers(ctx_, address, count, regs.data());
        return n == count ? 0 : errno;
    }
    modbus_t* ctx() { return ctx_; }

private:
    modbus_t* ctx_;
};

inline quint32 Counter(const Block& b) {
    return static_cast<quint32>(b[kCountHigh]) << 16 | b[kCountLow];
}

inline bool WaitListening(int port) {
    return WaitUntil([&] { return Client(port).connect(); }, 10);
}

inline QByteArray ModbusSection(int port, const QByteArray& extra = {}) {
    return "[modbus]\nport = " + QByteArray::number(port) + "\n" + extra;
}

inline bool ClosedByPeer(int fd, double seconds) {
    return WaitUntil(
        [&] {
            char c;
            const ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
            return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        },
        seconds);
}

inline int RawConnect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The frame rate of a sensor from its counter register over a few seconds, timed from one new
// frame to another: a window counted in whole frames alone would be off by up to a frame at each
// end, two per cent of a five-second window at 20 frames a second.
inline double FrameRate(Client& c, int unit, double seconds) {
    QElapsedTimer clock;
    clock.start();
    // The counter and the time of the next new frame after the counter read now.
    auto nextFrame = [&](quint32& counter, qint64& atNs) {
        Block b{};
        if (c.read(unit, b) != 0) return false;
        const quint32 before = Counter(b);
        const qint64 giveUpNs = clock.nsecsElapsed() + 2'000'000'000;
        while (clock.nsecsElapsed() < giveUpNs) {
            if (c.read(unit, b) != 0) return false;
            if (Counter(b) != before) {
                counter = Counter(b);
                atNs = clock.nsecsElapsed();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    quint32 first = 0, last = 0;
    qint64 firstNs = 0, lastNs = 0;
    if (!nextFrame(first, firstNs)) return 0;
    Sleep(seconds);
    if (!nextFrame(last, lastNs)) return 0;
    return (last - first) / ((lastNs - firstNs) / 1e9);
}

} // namespace hue3::bridgetest
