// SPDX-License-Identifier: Apache-2.0
// The session's serial receive path on arbitrary answers cut into arbitrary pieces: a pseudo-terminal
// in this process stands for the sensor's line, and its far end answers each request with the
// pieces, each its own write (or the first of them, a pause, and the rest). Whatever arrives, the exchange
// ends and its result is what the bytes sent allow (receivefuzz.h).
#include "link/codec.h"
#include "link/sensorline.h"
#include "link/sensorsession.h"
#include "receivefuzz.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdlib>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// What the far end writes for one request stays well inside the terminal's input buffer, so no
// write of it blocks this one thread.
constexpr std::size_t kMostSent = 1024;

struct Line {
    int master = -1;
    QSocketNotifier* requests = nullptr;
    SensorSession session;
    fuzz::Input answer;      // to the next request
    std::size_t request = 0; // bytes of the request in so far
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
        l->session.open(SensorLine::SerialLine(device, 115200));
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
            fuzz::SendPieces(l->requests, l->answer, [l](const QByteArray& p) {
                if (write(l->master, p.constData(), static_cast<std::size_t>(p.size())) != p.size())
                    std::abort();
            });
        });
        return l;
    }();
    return *line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Line& line = Opened();
    line.answer = fuzz::ReadInput(data, size, kMostSent);
    // As on TCP: a short limit.
    if (!fuzz::Gathers(line.session, line.answer, 0.02)) std::abort();
    return 0;
}
