// The session's serial receive path on arbitrary answers cut into arbitrary pieces: a pseudo-terminal
// in this process stands for the sensor's line, and its far end answers each request with the
// pieces, each its own write. Whatever arrives, the exchange ends, the missing-byte count matches
// what was sent, and a complete answer is exactly the bytes sent, in order.
#include "link/codec.h"
#include "link/linespec.h"
#include "link/sensorsession.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kLengths[] = {static_cast<int>(kCalibBytes), static_cast<int>(kDataBytes),
                            static_cast<int>(kVersionBytes), static_cast<int>(kImageBytes)};
// What the far end writes for one request stays well inside the terminal's input buffer, so no
// write of it blocks this one thread.
constexpr std::size_t kMostSent = 1024;

struct Line {
    int master = -1;
    QSocketNotifier* requests = nullptr;
    SensorSession session;
    std::vector<QByteArray> pieces; // the answer to the next request
    std::size_t request = 0;        // bytes of the request in so far
};

Line& Opened() {
    static Line* line = [] {
        static int argc = 1;
        static char name[] = "fuzz_serialreceive";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        auto* l = new Line;
        l->master = posix_openpt(O_RDWR | O_NOCTTY);
        if (l->master < 0 || grantpt(l->master) != 0 || unlockpt(l->master) != 0) std::abort();
        const std::string device = ptsname(l->master);
        bool opened = false;
        QObject::connect(&l->session, &SensorSession::opened, [&opened](int code) {
            if (code != 0) std::abort();
            opened = true;
        });
        l->session.open(LineSpec::SerialLine(device, 115200));
        QEventLoop loop;
        while (!opened)
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        fcntl(l->master, F_SETFL, fcntl(l->master, F_GETFL) | O_NONBLOCK);
        // Once a whole request is in, the answer goes out in its pieces.
        l->requests = new QSocketNotifier(l->master, QSocketNotifier::Read);
        QObject::connect(l->requests, &QSocketNotifier::activated, [l] {
            char buf[256];
            for (ssize_t n; (n = read(l->master, buf, sizeof buf)) > 0;)
                l->request += static_cast<std::size_t>(n);
            if (l->request < kFrameBytes) return;
            l->request = 0;
            for (const QByteArray& p : l->pieces)
                if (write(l->master, p.constData(), static_cast<std::size_t>(p.size())) != p.size())
                    std::abort();
            l->pieces.clear();
        });
        return l;
    }();
    return *line;
}

bool GathersWhatWasSent(Line& line, int length, const uint8_t* data, std::size_t size, double limit) {
    // Pieces: a length byte (0 ends the input early) and that many bytes.
    QByteArray sent;
    std::size_t at = 0;
    while (at < size && static_cast<std::size_t>(sent.size()) < kMostSent) {
        const std::size_t n = std::min(
            {std::size_t{data[at]}, size - at - 1, kMostSent - static_cast<std::size_t>(sent.size())});
        ++at;
        if (n == 0) break;
        line.pieces.emplace_back(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(n));
        sent.append(line.pieces.back());
        at += n;
    }
    const unsigned char frame[kFrameBytes] = {};
    ExchangeRequest r;
    r.frame = QByteArray(reinterpret_cast<const char*>(frame), static_cast<int>(kFrameBytes));
    r.answerBytes = length;
    r.limitSeconds = limit;
    bool done = false;
    ExchangeResult result;
    QEventLoop loop;
    line.session.exchange(r, [&](const ExchangeResult& x) {
        result = x;
        done = true;
        loop.quit();
    });
    if (!done) loop.exec();
    if (result.status == ExchangeStatus::Closed || result.status == ExchangeStatus::WriteFailed) std::abort();
    const int missing = length - static_cast<int>(sent.size());
    const bool gathered = result.missing() == missing && (missing > 0 || result.answer == sent.left(length));
    // Bytes still on their way are not the next answer.
    QTimer::singleShot(gathered ? 0 : 50, &loop, &QEventLoop::quit);
    loop.exec();
    line.pieces.clear();
    return gathered;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Line& line = Opened();
    const int length = kLengths[data[0] % 4];
    // As on TCP: a short limit first, and a machine too busy for it gets the same input again with a
    // limit no turn of the loop outlasts.
    if (!GathersWhatWasSent(line, length, data + 1, size - 1, 0.02) &&
        !GathersWhatWasSent(line, length, data + 1, size - 1, 1.0))
        std::abort();
    return 0;
}
