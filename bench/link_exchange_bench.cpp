// SPDX-License-Identifier: Apache-2.0
// Times one data exchange (a 36-byte request, a 32-byte data frame) of a sensor session against the
// simulated sensor run in-process: over loopback TCP, and over a pseudo-terminal paced at 19200
// baud, where the wire alone takes (36 + 32) x 10 bits / 19200 = 35.4 ms; and the processor time
// the session's thread takes per exchange (the sensor runs on threads of its own).
//   hue3-bench-link [TCP_EXCHANGES [SERIAL_EXCHANGES]]
#include "link/codec.h"
#include "link/sensorline.h"
#include "link/sensorsession.h"
#include "link/sensortransactions.h"
#include "sim/simserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int kBaud = kDefaultBaud; // the sensor's own rate, as the programs run it

struct Stats {
    double mean = 0.0;
    double median = 0.0;
    double worst = 0.0;
    double cpuMs = 0.0; // processor time of this thread (the session's) per exchange
    int failed = 0;
};

double ThreadCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool Open(SensorSession& session, const SensorLine& address) {
    int code = 1;
    QEventLoop loop;
    QObject::connect(&session, &SensorSession::opened, &loop, [&](int c) {
        code = c;
        loop.quit();
    });
    session.open(address);
    if (code == 1) loop.exec();
    return code == 0;
}

// Runs count data exchanges one after the other and times them.
Stats TimeExchanges(SensorSession& session, int count) {
    std::vector<double> ms;
    Stats s;
    const double cpu0 = ThreadCpuSeconds();
    for (int i = 0; i < count; ++i) {
        QEventLoop loop;
        ExchangeResult result;
        RequestData(session, ORDER_DATA, [&](const ExchangeResult& r, const DataWords&) {
            result = r;
            loop.quit();
        });
        loop.exec();
        if (!result.ok()) {
            ++s.failed;
            continue;
        }
        ms.push_back(result.seconds * 1000.0);
    }
    s.cpuMs = (ThreadCpuSeconds() - cpu0) * 1000.0 / count;
    if (ms.empty()) return s;
    std::sort(ms.begin(), ms.end());
    s.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    s.median = ms[ms.size() / 2];
    s.worst = ms.back();
    return s;
}

void Report(const char* what, const Stats& s, int count, double reference, const char* referenceText) {
    std::printf("%s: %.2f ms (ratio %.2f to %s)  [mean of %d; median %.2f ms, worst %.2f ms, failed %d]; "
                "CPU %.3f ms an exchange\n",
                what, s.mean, s.mean / reference, referenceText, count - s.failed, s.median, s.worst,
                s.failed, s.cpuMs);
}

} // namespace

int main(int argc, char** argv) {
    const int tcpCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int serialCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    QCoreApplication app(argc, argv);

    QTemporaryDir dir;
    SimulatedSensor sensor;
    SimServer server(sensor);
    SimServerOptions options;
    options.tcp = true;
    options.tcpPort = 0;
    options.ptyPath = dir.filePath("ttyBENCH").toStdString();
    options.baud = kBaud;
    std::string error;
    if (!server.start(options, error)) {
        std::fprintf(stderr, "hue3-bench-link: %s\n", error.c_str());
        return 1;
    }

    SensorSession tcp;
    if (!Open(tcp, SensorLine::TcpLine("127.0.0.1", server.tcpPort()))) return 1;
    TimeExchanges(tcp, 50); // warm-up
    Report("TCP data exchange", TimeExchanges(tcp, tcpCount), tcpCount, 1.0, "1 ms");

    SensorSession serial;
    const SensorLine s = SensorLine::SerialLine(options.ptyPath, kBaud);
    if (!Open(serial, s)) {
        std::fprintf(stderr, "hue3-bench-link: cannot open %s\n", s.device.c_str());
        return 1;
    }
    const double wireMs = (kFrameBytes + kDataBytes) * 10.0 / kBaud * 1000.0;
    char reference[64];
    std::snprintf(reference, sizeof reference, "%.1f ms wire time", wireMs);
    TimeExchanges(serial, 3);
    Report("RS-232 data exchange at 19200 baud", TimeExchanges(serial, serialCount), serialCount, wireMs,
           reference);
    server.stop();
    return 0;
}
