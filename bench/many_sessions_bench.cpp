// SPDX-License-Identifier: Apache-2.0
// Many sensor sessions in one process, as the headless tools run them: N simulated sensors (one
// hue3-sensor-sim process) polled at the GO pace (50 ms pause) by N sessions in one event loop, over
// loopback TCP and over pseudo-terminals paced at 19200 baud. Prints, per line kind, the rate of each
// session against its line's limit (the pause plus the exchange: for TCP the exchange one session
// alone measures first, for RS-232 the wire time of request and answer), the process's CPU in % of
// one core and its resident memory.
//   hue3-bench-sessions [SECONDS [TCP_SENSORS [SERIAL_SENSORS]]]     (default 30 64 8)
#include "link/sensorline.h"
#include "link/sensorpoller.h"
#include "sim/simchildprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPauseMs = 50;
constexpr int kBaud = kDefaultBaud; // the sensor's own rate, as the programs run it

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long RssKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

void Serve(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

struct Polled {
    std::unique_ptr<SensorSession> session;
    std::unique_ptr<SensorPoller> poller;
    double first = -1.0;
    double last = -1.0;
    int failures = 0;
};

struct RunFigures {
    std::vector<double> periods; // seconds per frame, each session
    double meanExchange = 0.0;   // seconds, over every frame
    double cpuShare = 0.0;
    long rssKb = 0;
    int failures = 0;
    int sessions = 0;
};

// Opens a session per address, polls all of them for the given time, and measures.
RunFigures Poll(const std::vector<SensorLine>& addresses, double seconds) {
    std::vector<Polled> polled(addresses.size());
    QElapsedTimer clock;
    clock.start();
    int opened = 0;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        Polled& p = polled[i];
        p.session = std::make_unique<SensorSession>();
        QObject::connect(p.session.get(), &SensorSession::opened, [&opened](int code) {
            if (code == 0) ++opened;
        });
        p.session->open(addresses[i]);
        p.poller = std::make_unique<SensorPoller>(*p.session, kPauseMs);
        QObject::connect(p.poller.get(), &SensorPoller::frame, [&p, &clock] {
            const double now = static_cast<double>(clock.nsecsElapsed()) / 1e9;
            if (p.first < 0) p.first = now;
            p.last = now;
        });
        QObject::connect(p.poller.get(), &SensorPoller::failed, [&p](const ExchangeResult& r) {
            ++p.failures;
            std::fprintf(stderr, "%s: %s\n", p.session->address().label().c_str(),
                         ExchangeStatusText(r.status));
            p.poller->start();
        });
    }
    for (int i = 0; i < 200 && opened < static_cast<int>(addresses.size()); ++i)
        Serve(0.01);
    const double cpu0 = CpuSeconds();
    const double t0 = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    // Started spread over one pause, as a service starting its sensors would: in step, every
    // request would meet the others at the simulator and at this loop at the same instant.
    for (std::size_t i = 0; i < polled.size(); ++i)
        QTimer::singleShot(static_cast<int>(i * kPauseMs / polled.size()), polled[i].poller.get(),
                           [p = polled[i].poller.get()] { p->start(); });
    Serve(seconds);
    RunFigures f;
    f.cpuShare = (CpuSeconds() - cpu0) / (static_cast<double>(clock.nsecsElapsed()) / 1e9 - t0);
    f.rssKb = RssKilobytes();
    f.sessions = static_cast<int>(polled.size());
    quint64 frames = 0;
    double exchange = 0.0;
    for (Polled& p : polled) {
        p.poller->stop();
        f.failures += p.failures;
        const quint64 n = p.poller->frames();
        frames += n;
        exchange += p.poller->exchangeSeconds();
        f.periods.push_back(n > 1 ? (p.last - p.first) / static_cast<double>(n - 1) : 1e9);
    }
    f.meanExchange = frames > 0 ? exchange / static_cast<double>(frames) : 0.0;
    return f;
}

void Print(const char* what, const RunFigures& f, double limitSeconds) {
    std::vector<double> ratios;
    for (double p : f.periods)
        ratios.push_back(limitSeconds / p);
    std::sort(ratios.begin(), ratios.end());
    std::printf("%s: %d sessions, rate against the line's limit (%.2f ms a frame): lowest %.3f, median %.3f, "
                "highest %.3f; exchange %.2f ms on average; process CPU %.1f %% of one core; RSS %.1f MB; "
                "failed frames %d\n",
                what, f.sessions, limitSeconds * 1000.0, ratios.front(), ratios[ratios.size() / 2],
                ratios.back(), f.meanExchange * 1000.0, 100.0 * f.cpuShare,
                static_cast<double>(f.rssKb) / 1024.0, f.failures);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 30.0;
    const int tcpCount = argc > 2 ? std::clamp(std::atoi(argv[2]), 0, 256) : 64;
    const int serialCount = argc > 3 ? std::clamp(std::atoi(argv[3]), 0, 256) : 8;

    if (tcpCount > 0) {
        SimChildProcess sim;
        if (!sim.start({"--tcp", "127.0.0.1:0", "--count", QString::number(tcpCount)})) {
            std::fprintf(stderr, "hue3-bench-sessions: hue3-sensor-sim did not start\n");
            return 1;
        }
        std::vector<SensorLine> addresses;
        for (int port : sim.ports) {
            SensorLine a;
            a.host = "127.0.0.1";
            a.port = port;
            addresses.push_back(a);
        }
        // The exchange of one session alone is the line's own time.
        const RunFigures alone = Poll({addresses.front()}, std::min(seconds, 3.0));
        const double limit = kPauseMs / 1000.0 + alone.meanExchange;
        Print("TCP, one session alone", alone, limit);
        Print("TCP, all at once", Poll(addresses, seconds), limit);
    }
    if (serialCount > 0) {
        QTemporaryDir dir;
        SimChildProcess sim;
        if (!sim.start({"--pty", dir.filePath("tty"), "--baud", QString::number(kBaud), "--count",
                        QString::number(serialCount)})) {
            std::fprintf(stderr, "hue3-bench-sessions: hue3-sensor-sim did not start on pseudo-terminals\n");
            return 1;
        }
        std::vector<SensorLine> addresses;
        for (const std::string& device : sim.devices)
            addresses.push_back(SensorLine::SerialLine(device, kBaud));
        const double wire = (kFrameBytes + kDataBytes) * 10.0 / kBaud;
        Print("RS-232 at 19200 baud, all at once", Poll(addresses, seconds), kPauseMs / 1000.0 + wire);
    }
    return 0;
}
