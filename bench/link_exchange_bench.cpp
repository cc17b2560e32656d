// Times one data exchange (a 36-byte request, a 32-byte data frame) of the link against the
// simulated sensor run in-process: over loopback TCP, and over a pseudo-terminal paced at 19200
// baud, where the wire alone takes (36 + 32) x 10 bits / 19200 = 35.4 ms.
//   hue3-bench-link [TCP_EXCHANGES [SERIAL_EXCHANGES]]
#include "link/codec.h"
#include "link/linkstate.h"
#include "link/transport.h"
#include "rte/core/fileutil.h"
#include "rte/eventloop.h"
#include "rte/rs232.h"
#include "sim/simserver.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int kBaud = 19200;
constexpr int kBenchComPort = 9;

struct Stats {
    double mean = 0.0;
    double median = 0.0;
    double worst = 0.0;
    int failed = 0;
};

// Runs count data exchanges as the GO loop does (serial queues flushed before each) and times them.
Stats TimeExchanges(int count) {
    std::vector<double> ms;
    Stats s;
    for (int i = 0; i < count; ++i) {
        if (linkSettings.comprotocol == PROTOCOL_RS232) {
            FlushInQ(linkSettings.comport);
            FlushOutQ(linkSettings.comport);
        }
        linkData.order = ORDER_DATA;
        FillTxBuf(ORDER_DATA, 0);
        const double t0 = Timer();
        SendAndAwait(static_cast<int>(kDataBytes), 3.0, 2000, true);
        const double t = (Timer() - t0) * 1000.0;
        if (linkExchange.bytesToRead != 0) {
            ++s.failed;
            continue;
        }
        ms.push_back(t);
    }
    if (ms.empty()) return s;
    std::sort(ms.begin(), ms.end());
    s.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    s.median = ms[ms.size() / 2];
    s.worst = ms.back();
    return s;
}

void Report(const char* what, const Stats& s, int count, double reference, const char* referenceText) {
    std::printf("%s: %.2f ms (ratio %.2f to %s)  [mean of %d; median %.2f ms, worst %.2f ms, failed %d]\n",
                what, s.mean, s.mean / reference, referenceText, count - s.failed, s.median, s.worst,
                s.failed);
}

} // namespace

int main(int argc, char** argv) {
    const int tcpCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int serialCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (InitRuntime(argc, argv) != 0) return 1;

    QTemporaryDir dir;
    SetProjectDirOverride(dir.path().toStdString());
    const std::string line = dir.filePath("ttyBENCH").toStdString();
    std::ofstream(JoinPath(dir.path().toStdString(), "comports.ini")) << kBenchComPort << "=" << line << "\n";

    SimulatedSensor sensor;
    SimServer server(sensor);
    SimServerOptions options;
    options.tcp = true;
    options.tcpPort = 0;
    options.ptyPath = line;
    options.baud = kBaud;
    std::string error;
    if (!server.start(options, error)) {
        std::fprintf(stderr, "hue3-bench-link: %s\n", error.c_str());
        return 1;
    }

    linkSettings.comprotocol = PROTOCOL_TCPIP;
    std::snprintf(linkSettings.ipBuf, sizeof linkSettings.ipBuf, "127.0.0.1");
    linkSettings.portNum = server.tcpPort();
    InitTCP_IP();
    if (linkTransport.tcpcon != 1) return 1;
    TimeExchanges(50); // warm-up
    Report("TCP data exchange", TimeExchanges(tcpCount), tcpCount, 1.0, "1 ms");

    linkSettings.comprotocol = PROTOCOL_RS232;
    linkSettings.comport = kBenchComPort;
    InitRS232();
    if (linkTransport.ret < 0) {
        std::fprintf(stderr, "hue3-bench-link: %s\n", linkTransport.szStatus);
        return 1;
    }
    const double wireMs = (kFrameBytes + kDataBytes) * 10.0 / kBaud * 1000.0;
    char reference[64];
    std::snprintf(reference, sizeof reference, "%.1f ms wire time", wireMs);
    TimeExchanges(3);
    Report("RS-232 data exchange at 19200 baud", TimeExchanges(serialCount), serialCount, wireMs, reference);

    ShutdownLink();
    server.stop();
    SetProjectDirOverride("");
    return 0;
}
