// SPDX-License-Identifier: Apache-2.0
// Measures the recorder of the operator program against the simulated sensor over loopback TCP:
//   - the manual mode's polling rate (order-19 requests the sensor received a second), the goal being
//     GO's pace: at least 0.97 of 20 frames a second;
//   - each recording period (one order-19 request to the next) against the record interval plus the
//     time an order-19 answer takes on this line, the goal being no more than 20 ms beyond;
//   - the whole recording against VALUES x (interval + mean exchange), the goal being within 1 %;
//   - the CPU time of the program's thread over the recording, nearly all of it spent in the wait
//     between records, the goal being under 2 % of one core.
// The program runs in this process, its panels offscreen and its popups answered at once. The sensor
// runs in-process on threads of its own, so the CPU time of the program's thread is the recorder's.
//   - what a further frame costs when the graph already holds GRAPH_FRAMES frames.
//   hue3-bench-recorder [VALUES [INTERVAL_S [GRAPH_FRAMES [POLL_S]]]]
//   (defaults 100, 1, 20000 and 10: about 110 s)
#include "bench/benchsupport.h"
#include "common/core/commandline.h"
#include "common/core/linkstate.h"
#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "common/core/transport.h"
#include "link/codec.h"
#include "link/sensortransactions.h"
#include "rte/core/fileutil.h"
#include "rte/core/popups.h"
#include "rte/eventloop.h"
#include "rte/panels/panelaccess.h"
#include "rte/panels/userint.h"
#include "scope/recorder/recorder.h"
#include "scope/recorder/recordergraph.h"
#include "scope/recorder/recorderstate.h"
#include "scope/shell.h"
#include "scope/voruvstate.h"
#include "sim/simserver.h"
#include "voruv_uir.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kPeriodGoalMs = 20.0;
constexpr double kPollGoalRate = 0.97 * 20.0; // GO's pace: a 50 ms pause and the exchange
constexpr double kPollWarmupSeconds = 0.5;
constexpr int kLineSamples = 50;
constexpr double kTotalGoal = 0.01;
constexpr double kCpuGoal = 0.02;

using bench::Now;

// CPU time of the calling thread: the program's user-interface thread.
double ThreadCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Answers the file dialog with the bench's record file and every question with Yes; any other
// message than the two a good recording shows makes the run fail.
class BenchResponder : public PopupResponder {
public:
    std::string file;
    int unexpected = 0;
    void message(const std::string& title, const std::string& text) override {
        if (text == "File has been saved!" || text.find("Make sure, that the file") != std::string::npos)
            return;
        ++unexpected;
        std::fprintf(stderr, "  popup \"%s\": %s\n", title.c_str(), text.c_str());
    }
    int confirm(const std::string&, const std::string&) override { return 1; }
    int selectFile(const std::string&, const std::string&, const std::string&, const std::string&, int,
                   std::string& path) override {
        path = file;
        return VAL_NEW_FILE_SELECTED;
    }
};

void Press(int panel, int control) {
    static_cast<QAbstractButton*>(ControlWidget(panel, control))->click();
}

void Enter(int control, int value) {
    static_cast<QSpinBox*>(ControlWidget(panels.recp, control))->setValue(value);
}

// Picks the mode as a user does (the ring's commit event).
void ChooseMode(int mode) {
    auto* ring = static_cast<QComboBox*>(ControlWidget(panels.recp, RECP_SELECTDATAREC));
    SetCtrlVal(panels.recp, RECP_SELECTDATAREC, mode);
    emit ring->activated(ring->currentIndex());
}

int Lines(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return static_cast<int>(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
}

// What one more frame costs when the curves already hold frames points and the graph panel is
// shown: extending the seven curves, and drawing the one shown (done in the wait that follows).
struct GraphCost {
    int frames = 0;
    double plotMs = 0.0, paintMs = 0.0;
};
GraphCost MeasureFullGraph(int frames) {
    constexpr int kSamples = 20;
    ClearRecordGraph();
    DisplayPanel(panels.graphp);
    for (int i = 0; i < frames - kSamples; ++i) {
        PlotRecordedFrame();
        if (i % 1000 == 0) ProcessSystemEvents();
    }
    ProcessSystemEvents();
    GraphCost cost{frames};
    for (int i = 0; i < kSamples; ++i) {
        const double t0 = Now();
        PlotRecordedFrame();
        const double t1 = Now();
        ProcessSystemEvents();
        cost.plotMs += (t1 - t0) * 1000.0 / kSamples;
        cost.paintMs += (Now() - t1) * 1000.0 / kSamples;
    }
    return cost;
}

int RecordRequests(const SimulatedSensor& sensor) {
    const auto received = sensor.received();
    return static_cast<int>(std::count_if(received.begin(), received.end(),
                                          [](const ReceivedFrame& f) { return f.order == ORDER_RECORD; }));
}

// What one order-19 answer takes on this line, taken at its count: the request to its last byte.
// Timed on the program's own session, as the link alone gives it.
double LineExchangeSeconds() {
    static constexpr ExchangeLimits kAtCount{3.0, 2000, false, true};
    double sum = 0.0;
    for (int i = 0; i < kLineSamples; ++i) {
        const ExchangeResult r = AwaitExchange([](SensorSession::Done done) {
            RequestData(
                ProgramSession(), ORDER_RECORD,
                [done = std::move(done)](const ExchangeResult& result, const DataWords&) { done(result); },
                kAtCount);
        });
        if (!r.ok()) return -1.0;
        sum += r.seconds;
    }
    return sum / kLineSamples;
}

// The manual mode's polling for seconds after a warm-up: order-19 requests received a second.
double PollRate(const SimulatedSensor& sensor, double seconds) {
    ChooseMode(RECORD_MANUAL_MODE);
    int first = 0;
    double t0 = 0.0, t1 = 0.0;
    int last = 0;
    QTimer::singleShot(static_cast<int>(kPollWarmupSeconds * 1000), [&] {
        first = RecordRequests(sensor);
        t0 = Now();
    });
    QTimer::singleShot(static_cast<int>((kPollWarmupSeconds + seconds) * 1000), [&] {
        last = RecordRequests(sensor);
        t1 = Now();
        Press(panels.recp, RECP_BUTTONSTOPPOLLING);
    });
    Press(panels.recp, RECP_BUTTONSTARTPOLLING); // returns when polling has stopped
    ChooseMode(RECORD_INTERVAL_MODE);
    return t1 > t0 ? (last - first) / (t1 - t0) : 0.0;
}

} // namespace

int main(int argc, char** argv) {
    const int values = argc > 1 ? std::clamp(std::atoi(argv[1]), 2, 65535) : 100;
    const int interval = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 65535) : 1;
    const int graphFrames = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 65535) : 20000;
    const double pollSeconds = argc > 4 ? std::clamp(std::atof(argv[4]), 0.5, 3600.0) : 10.0;
    const bench::ProgramRun run(argc, argv, nullptr);
    if (!run.ok()) return 1;
    const QTemporaryDir& dir = run.dir();
    BenchResponder popups;
    popups.file = dir.filePath("record.dat").toStdString();
    SetPopupResponder(&popups);

    SimulatedSensor sensor;
    SimServer server(sensor);
    SimServerOptions serverOptions;
    serverOptions.tcp = true;
    serverOptions.tcpPort = 0;
    std::string error;
    if (!server.start(serverOptions, error)) {
        std::fprintf(stderr, "hue3-bench-recorder: %s\n", error.c_str());
        return 1;
    }
    ProgramOptions options;
    options.tcpHost = "127.0.0.1";
    options.tcpPort = std::to_string(server.tcpPort());
    if (StartVoruv((QCoreApplication::applicationDirPath() + "/" + kVoruvResourceFile).toStdString(),
                   options) != 0)
        return 1;

    Press(panels.panel, PANEL_BUTTONOPENRECORDER);
    const double pollRate = PollRate(sensor, pollSeconds);
    const double lineExchange = LineExchangeSeconds();
    Press(panels.recp, RECP_BUTTONSELRECFILE);
    Enter(RECP_EDITINTERVAL, interval);
    Enter(RECP_EDITRECVAL, values);
    std::printf("Recording %d values at %d s into %s\n", values, interval, popups.file.c_str());

    // Each exchange as the program timed it: when its request left and how long the answer took.
    // Picked up during the wait that follows it, on the program's own clock.
    struct Exchange {
        double sent, took;
    };
    std::vector<Exchange> exchanges;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (!exchanges.empty() && exchanges.back().sent == Program().linkExchange.tstart) return;
        exchanges.push_back({Program().linkExchange.tstart, Program().linkExchange.tdiff});
    });
    sensor.clearReceived();
    sampler.start(100);
    const double cpu0 = ThreadCpuSeconds();
    const double t0 = Now();
    Press(panels.recp, RECP_BUTTONSTARTRECORD); // returns when the recording has ended
    const double t1 = Now();
    const double cpu1 = ThreadCpuSeconds();
    sampler.stop();
    const int requests = RecordRequests(sensor);
    const int written = Lines(popups.file) - 1;

    const GraphCost graph = MeasureFullGraph(graphFrames);
    ShutdownVoruv();
    server.stop();

    if (lineExchange < 0.0) {
        std::fprintf(stderr, "hue3-bench-recorder: the order-19 exchange failed\n");
        return 1;
    }
    if (popups.unexpected > 0 || written != values || requests != values ||
        static_cast<int>(exchanges.size()) != values) {
        std::fprintf(stderr,
                     "hue3-bench-recorder: %d lines written, %d requests received and %zu exchanges seen for "
                     "%d values\n",
                     written, requests, exchanges.size(), values);
        return 1;
    }
    double exchangeMean = 0.0;
    double exchangeLongest = 0.0;
    for (const Exchange& e : exchanges) {
        exchangeMean += e.took / values;
        exchangeLongest = std::max(exchangeLongest, e.took);
    }
    double worstBeyond = -1e9, meanBeyond = 0.0;
    std::string late; // the periods beyond the goal, to tell a busy machine from a slow program
    for (int k = 0; k + 1 < values; ++k) {
        const double beyond = exchanges[k + 1].sent - exchanges[k].sent - (interval + lineExchange);
        worstBeyond = std::max(worstBeyond, beyond);
        meanBeyond += beyond / (values - 1);
        if (beyond * 1000.0 > kPeriodGoalMs)
            late += " " + std::to_string(k + 1) + ": " + std::to_string(qRound(beyond * 1000.0)) + " ms";
    }
    const double expected = values * (interval + lineExchange);
    const double took = t1 - t0;
    const double cpu = (cpu1 - cpu0) / took;
    auto verdict = [](bool met) { return met ? "goal met" : "GOAL MISSED"; };
    std::printf(
        "Polling (manual mode) over loopback TCP: %.2f frames/s over %.1f s (goal at least %.2f: %s)\n",
        pollRate, pollSeconds, kPollGoalRate, verdict(pollRate >= kPollGoalRate));
    std::printf("Order-19 answer on the line, taken at its count: mean %.3f ms over %d exchanges\n",
                lineExchange * 1000.0, kLineSamples);
    std::printf("Exchange as the recording timed it (with any wait behind the answer): mean %.2f ms, longest "
                "%.2f ms\n",
                exchangeMean * 1000.0, exchangeLongest * 1000.0);
    std::printf(
        "Period beyond interval + exchange: mean %.2f ms, worst %.2f ms over %d periods (goal at most "
        "%.0f ms: %s)\n",
        meanBeyond * 1000.0, worstBeyond * 1000.0, values - 1, kPeriodGoalMs,
        verdict(worstBeyond * 1000.0 <= kPeriodGoalMs));
    if (!late.empty()) std::printf("    periods beyond the goal (after record N):%s\n", late.c_str());
    std::printf(
        "Whole recording: %.3f s for %d values, %.3f s expected: off by %+.3f %% (goal within 1 %%: %s)\n",
        took, values, expected, (took / expected - 1.0) * 100.0,
        verdict(std::abs(took / expected - 1.0) <= kTotalGoal));
    std::printf(
        "CPU of the program's thread while recording: %.2f %% of one core (%.3f s in %.1f s; goal under "
        "2 %%: %s)\n",
        cpu * 100.0, cpu1 - cpu0, took, verdict(cpu < kCpuGoal));
    std::printf("Graph holding %d frames, its panel shown: a further frame takes %.2f ms to plot (before the "
                "wait) and %.2f ms to draw (in the wait)\n",
                graph.frames, graph.plotMs, graph.paintMs);
    return 0;
}
