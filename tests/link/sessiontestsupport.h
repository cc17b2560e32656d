// SPDX-License-Identifier: Apache-2.0
// Helpers of the session tests: opening a session and running one exchange to its end in a local
// event loop, as a headless tool would.
#pragma once

#include "link/codec.h"
#include "link/sensorsession.h"
#include "link/sensortransactions.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <array>
#include <functional>

namespace hue3::test {

// Serves the event loop until done() holds or the time passes; true when done() held.
inline bool ServeUntil(const std::function<bool()>& done, double seconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        const qint64 left = static_cast<qint64>(seconds * 1000) - clock.elapsed();
        if (left <= 0) return false;
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(std::min<qint64>(left, 5)), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

inline void Serve(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// Blocks in the event loop until finish() is called or the guard passes (no polling: the CPU a
// wait costs is the code's own).
class Awaiter {
public:
    void finish() {
        done_ = true;
        loop_.quit();
    }
    bool wait(double guardSeconds) {
        if (done_) return true;
        QTimer::singleShot(static_cast<int>(guardSeconds * 1000), &loop_, &QEventLoop::quit);
        loop_.exec();
        return done_;
    }

private:
    QEventLoop loop_;
    bool done_ = false;
};

// Opens the session and returns the open code (1 when nothing came within the time).
inline int OpenSession(SensorSession& s, const SensorLine& a, int connectTimeoutMs = 5000) {
    int code = 1;
    Awaiter w;
    auto c = QObject::connect(&s, &SensorSession::opened, [&](int result) {
        code = result;
        w.finish();
    });
    s.open(a, connectTimeoutMs);
    w.wait(connectTimeoutMs / 1000.0 + 1.0);
    QObject::disconnect(c);
    return code;
}

inline SensorLine TcpAddress(uint16_t port) {
    return SensorLine::TcpLine("127.0.0.1", port);
}

inline SensorLine SerialAddress(const std::string& device) {
    return SensorLine::SerialLine(device);
}

// A request frame of an order, with the given image words for orders 1, 2 and 6 and the factors
// for order 8.
inline std::array<unsigned char, kFrameBytes>
Frame(uint16_t order, uint16_t index = 0, const uint16_t* image = nullptr, CalibrationFactors factors = {}) {
    static const uint16_t zeros[kImageWords] = {};
    std::array<unsigned char, kFrameBytes> f{};
    EncodeRequest(f.data(), order, index, image ? image : zeros, factors);
    return f;
}

// One exchange to its end.
inline ExchangeResult RunExchange(SensorSession& s, const std::array<unsigned char, kFrameBytes>& frame,
                                  int answerBytes, double limitSeconds = 3.0) {
    const ExchangeRequest r = MakeRequest(s, frame.data(), answerBytes, {limitSeconds, 2000});
    Awaiter w;
    ExchangeResult result;
    s.exchange(r, [&](const ExchangeResult& x) {
        result = x;
        w.finish();
    });
    w.wait(limitSeconds + 10.0);
    return result;
}

inline ExchangeResult RunExchange(SensorSession& s, uint16_t order, double limitSeconds = 3.0) {
    return RunExchange(s, Frame(order), static_cast<int>(ResponseLength(order)), limitSeconds);
}

// CPU seconds the calling thread has used so far; a wait that spins shows up here.
inline double ThreadCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace hue3::test
