// Measures the recorder of the operator program against the simulated sensor over loopback TCP:
//   - each recording period (one order-19 request to the next) against the record interval plus the
//     exchange it took, the goal being no more than 20 ms beyond;
//   - the whole recording against VALUES x (interval + mean exchange), the goal being within 1 %;
//   - the CPU time of the program's thread over the recording, nearly all of it spent in the wait
//     between records, the goal being under 2 % of one core.
// The program runs in this process, its panels offscreen and its popups answered at once. The sensor
// runs in-process on threads of its own, so the CPU time of the program's thread is the recorder's.
//   - what a further frame costs when the graph already holds GRAPH_FRAMES frames.
//   hue3-bench-recorder [VALUES [INTERVAL_S [GRAPH_FRAMES]]]   (defaults 100, 1 and 20000: about 100 s)
#include "bench/benchsupport.h"
#include "common/core/commandline.h"
#include "common/core/linkstate.h"
#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "link/codec.h"
#include "rte/core/fileutil.h"
#include "rte/core/popups.h"
#include "rte/eventloop.h"
#include "rte/panels/panelaccess.h"
#include "rte/panels/userint.h"
#include "scope/recorder/recorder.h"
#include "scope/recorder/recordergraph.h"
#include "scope/shell.h"
#include "scope/voruvstate.h"
#include "sim/simserver.h"
#include "voruv_uir.h"

#include <QAbstractButton>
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

} // namespace

int main(int argc, char** argv) {
    const int values = argc > 1 ? std::clamp(std::atoi(argv[1]), 2, 65535) : 100;
    const int interval = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 65535) : 1;
    const int graphFrames = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 65535) : 20000;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (InitRuntime(argc, argv) != 0) return 1;
    ProgramState state; // the program's, as its shell owns it
    const CurrentProgram current(state);
    QTemporaryDir dir;
    SetProjectDirOverride(dir.path().toStdString());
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
    const auto received = sensor.received();
    const auto requests = std::count_if(received.begin(), received.end(),
                                        [](const ReceivedFrame& f) { return f.order == ORDER_RECORD; });
    const int written = Lines(popups.file) - 1;

    const GraphCost graph = MeasureFullGraph(graphFrames);
    ShutdownVoruv();
    server.stop();
    SetPopupResponder(nullptr);
    SetProjectDirOverride("");

    if (popups.unexpected > 0 || written != values || requests != values ||
        static_cast<int>(exchanges.size()) != values) {
        std::fprintf(stderr,
                     "hue3-bench-recorder: %d lines written, %d requests received and %zu exchanges seen for "
                     "%d values\n",
                     written, static_cast<int>(requests), exchanges.size(), values);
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
        const double beyond = exchanges[k + 1].sent - exchanges[k].sent - (interval + exchanges[k].took);
        worstBeyond = std::max(worstBeyond, beyond);
        meanBeyond += beyond / (values - 1);
        if (beyond * 1000.0 > kPeriodGoalMs)
            late += " " + std::to_string(k + 1) + ": " + std::to_string(qRound(beyond * 1000.0)) + " ms";
    }
    const double expected = values * (interval + exchangeMean);
    const double took = t1 - t0;
    const double cpu = (cpu1 - cpu0) / took;
    auto verdict = [](bool met) { return met ? "goal met" : "GOAL MISSED"; };
    std::printf("Exchange (order 19 over loopback TCP): mean %.2f ms, longest %.2f ms\n",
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
