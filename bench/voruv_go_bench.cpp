// SPDX-License-Identifier: Apache-2.0
// Measures the operator program's live polling (GO) and its parameter send against the simulated
// sensor, each as a ratio to what the wire allows:
//   - GO's frame rate over loopback TCP and over a pseudo-terminal paced at 19200 baud, against
//     1 / (50 ms pause + the exchange's time on the wire);
//   - the CPU time the program takes while GO polls (SOURCE on the R,G,B chart) and while it waits
//     for a late answer;
//   - the growth of its resident memory over GO_FRAMES frames;
//   - the time of a SEND to EEPROM (33 frames) over the paced line, against its wire time;
// and, to show where a GO frame's time goes, a short run that times the drawing per widget and the
// 50 ms pause on its own.
// The program runs in this process as in the headless tests, its panels offscreen. The sensor runs
// as the separate hue3-sensor-sim process, so that this process's CPU time and memory are the
// program's alone; only the send uses a sensor in this process, which sees when each frame arrives.
//   hue3-bench-voruv [GO_FRAMES [SERIAL_FRAMES]]     (defaults 10000 and 200)
#include "bench/benchsupport.h"
#include "bench/eepromsend.h"
#include "common/core/linkstate.h"
#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "link/sensorline.h"
#include "rte/core/fileutil.h"
#include "rte/core/popups.h"
#include "rte/eventloop.h"
#include "rte/panels/panelaccess.h"
#include "rte/panels/userint.h"
#include "scope/shell.h"
#include "scope/voruvstate.h"
#include "sim/simserver.h"
#include "voruv_uir.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::CpuSeconds;
using bench::Now;
using bench::Press;
using bench::RssKilobytes;
using bench::SimProcess;
using bench::StartProgram;
using bench::StopProgram;

constexpr double kPauseSeconds = 0.050; // GO's pause between two frames
constexpr int kBaud = kDefaultBaud;     // the sensor's own rate, as the programs run it
constexpr double kByteSeconds = 10.0 / kBaud;
constexpr double kSerialExchangeSeconds = (36 + 32) * kByteSeconds;
constexpr int kWarmupFrames = 50;
constexpr int kSerialComPort = 1;

// Picks a SOURCE entry as a user does (the ring's commit event).
void ChooseSource(int value) {
    auto* ring = static_cast<QComboBox*>(ControlWidget(panels.panel, PANEL_SOURCE));
    SetCtrlVal(panels.panel, PANEL_SOURCE, value);
    emit ring->activated(ring->currentIndex());
}

// One GO run: frames are counted where the program shows them; after the warm-up the clock, CPU
// time and memory are taken, and again after the measured frames, when STOP is pressed.
struct GoRun {
    int warmup = kWarmupFrames;
    int frames = 0;
    int shown = 0;
    double t0 = 0.0, t1 = 0.0;
    double cpu0 = 0.0, cpu1 = 0.0;
    long rss0 = 0, rss1 = 0;
    // Where a frame's time goes, summed over the measured frames.
    double waitSeconds = 0.0;    // request sent until the answer is complete (the exchange's wait)
    double displaySeconds = 0.0; // readouts, bars, patch and chart set from the frame (drawn later)
    double lastShownAt = 0.0;
    double worstPeriod = 0.0;
    // Diagnosis: the drawing that a frame causes, done and timed right after it is shown (the
    // loop's own event pass then finds nothing left to draw).
    bool probeDrawing = false;
    // A long run in blocks, to tell a cost that grows with the frames from a busy machine.
    int blockFrames = 0;
    std::vector<double> blockEnds, blockCpu;
    void (*showFrame)() = nullptr;
};
GoRun* g_run = nullptr;

void CountFrame() {
    GoRun& r = *g_run;
    const double start = Now();
    r.showFrame();
    if (r.probeDrawing) ProcessSystemEvents();
    const double end = Now();
    ++r.shown;
    if (r.shown == r.warmup) {
        r.t0 = end;
        r.cpu0 = CpuSeconds();
        r.rss0 = RssKilobytes();
    } else if (r.shown > r.warmup) {
        r.waitSeconds += Program().linkExchange.tdiff;
        r.displaySeconds += end - start; // with the drawing when it is probed
        r.worstPeriod = std::max(r.worstPeriod, end - r.lastShownAt);
    }
    r.lastShownAt = end;
    if (r.blockFrames > 0 && r.shown > r.warmup && (r.shown - r.warmup) % r.blockFrames == 0) {
        r.blockEnds.push_back(end);
        r.blockCpu.push_back(CpuSeconds());
    }
    if (r.shown == r.warmup + r.frames) {
        r.t1 = end;
        r.cpu1 = CpuSeconds();
        r.rss1 = RssKilobytes();
        Press(PANEL_BUTTONSTOP);
    }
}

// Presses GO and returns when the loop has ended: after the frames, by a time-out of the program,
// or by the limit, which stops it as STOP does.
bool RunGo(GoRun& run, double limitSeconds) {
    g_run = &run;
    run.showFrame = Program().transactionHooks.showDataFrame;
    Program().transactionHooks.showDataFrame = CountFrame;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { Program().transactionState.poll = 0; });
    limit.start(static_cast<int>(limitSeconds * 1000.0));
    Press(PANEL_BUTTONGO); // returns when the loop has ended
    Program().transactionHooks.showDataFrame = run.showFrame;
    g_run = nullptr;
    const bool complete = run.shown >= run.warmup + run.frames && bench::popups.count == 0;
    if (!complete)
        std::fprintf(stderr, "hue3-bench-voruv: GO ended after %d of %d frames\n", run.shown,
                     run.warmup + run.frames);
    return complete;
}

// wireSeconds: what an exchange takes beyond the pause (the serial line's wire time, or a delay that
// the sensor makes), named by dueName.
void ReportRate(const char* what, const GoRun& r, double wireSeconds, const char* dueName = "wire") {
    const double seconds = r.t1 - r.t0;
    const double rate = r.frames / seconds;
    const double limit = 1.0 / (kPauseSeconds + wireSeconds);
    const double period = seconds / r.frames * 1000.0;
    const double wait = r.waitSeconds / r.frames * 1000.0;
    const double display = r.displaySeconds / r.frames * 1000.0;
    std::printf("%s: %.2f frames/s, ratio %.3f to the %.2f frames/s limit (%d frames); CPU %.3f ms a frame\n",
                what, rate, rate / limit, limit, r.frames, (r.cpu1 - r.cpu0) / r.frames * 1000.0);
    char due[48] = "";
    if (wireSeconds > 0) std::snprintf(due, sizeof due, ", %s %.2f ms", dueName, wireSeconds * 1000.0);
    std::printf("    a frame: %.2f ms = answer wait %.2f ms + display %.2f ms + pause and events %.2f ms "
                "(pause 50 ms%s); worst %.1f ms\n",
                period, wait, display, period - wait - display, due, r.worstPeriod * 1000.0);
}

void ReportCpu(const char* what, double cpuSeconds, double wallSeconds) {
    std::printf("%s: %.2f %% of one core (%.3f s CPU in %.2f s; goal under 5 %%)\n", what,
                100.0 * cpuSeconds / wallSeconds, cpuSeconds, wallSeconds);
}

// Counts and times the paint events per widget, to show what a frame redraws and what that costs.
class PaintCounter : public QObject {
public:
    struct Tally {
        int count = 0;
        double seconds = 0.0; // the widget's own painting, its children's not included
    };
    QMap<QString, Tally> tallies;
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Paint || inside_) return false;
        // Deliver it here to time it; the widget sees it exactly once.
        inside_ = true;
        const double start = Now();
        object->event(event);
        Tally& t = tallies[QString("%1 %2").arg(object->metaObject()->className(), object->objectName())];
        ++t.count;
        t.seconds += Now() - start;
        inside_ = false;
        return true;
    }

private:
    bool inside_ = false;
};

// The simulated sensor on a free loopback port and the program connected to it, SOURCE on the
// R,G,B chart.
bool StartOnTcpWithRgbChart(SimProcess& sim, const QStringList& simArgs = {}) {
    if (!bench::StartOnTcp(sim, simArgs)) return false;
    ChooseSource(1);
    return true;
}

// Where a GO frame's time goes over TCP: the program's drawing done and timed apart, the widgets it
// repaints, and the 50 ms pause on its own.
bool DiagnoseGoTcp(int frames) {
    SimProcess sim;
    if (!StartOnTcpWithRgbChart(sim)) return false;
    PaintCounter paints;
    GoRun run;
    run.frames = frames;
    run.probeDrawing = true;
    QTimer::singleShot(0, [&] { qApp->installEventFilter(&paints); });
    const bool ok = RunGo(run, 30.0 + (frames + kWarmupFrames) * 0.2);
    qApp->removeEventFilter(&paints);

    // The pause alone, as GetData makes it.
    std::vector<double> pauses;
    for (int i = 0; i < 40; ++i) {
        const double t = Now();
        DelayWithEvents(kPauseSeconds);
        pauses.push_back((Now() - t) * 1000.0);
    }
    StopProgram();
    if (!ok) return false;
    const double period = (run.t1 - run.t0) / frames * 1000.0;
    const double wait = run.waitSeconds / frames * 1000.0;
    const double shown = run.displaySeconds / frames * 1000.0;
    std::sort(pauses.begin(), pauses.end());
    double pauseSum = 0.0;
    for (double p : pauses)
        pauseSum += p;
    std::printf(
        "  diagnosis over TCP (%d frames, SOURCE R,G,B chart): a frame %.2f ms = answer wait %.2f ms + "
        "display and drawing %.2f ms + the rest %.2f ms\n",
        frames, period, wait, shown, period - wait - shown);
    std::printf("  DelayWithEvents(0.050) alone: mean %.2f ms, shortest %.2f ms, longest %.2f ms (of %zu)\n",
                pauseSum / static_cast<double>(pauses.size()), pauses.front(), pauses.back(), pauses.size());
    const int counted = run.shown;
    QStringList top;
    double total = 0.0;
    for (auto it = paints.tallies.cbegin(); it != paints.tallies.cend(); ++it) {
        total += it.value().seconds;
        if (it.value().count >= counted / 2)
            top << QString("%1 %2x %3 ms")
                       .arg(it.key())
                       .arg(it.value().count)
                       .arg(it.value().seconds / counted * 1000.0, 0, 'f', 3);
    }
    std::printf(
        "  painting: %.3f ms a frame; widgets painted in at least every other of %d frames (times, ms a "
        "frame): %s\n",
        total / counted * 1000.0, counted, top.join(", ").toLocal8Bit().constData());
    return true;
}

// GO over TCP with SOURCE on the R,G,B chart: rate, CPU and memory over frames frames.
bool MeasureGoTcp(int frames) {
    SimProcess sim;
    if (!StartOnTcpWithRgbChart(sim)) return false;
    GoRun run;
    run.frames = frames;
    run.blockFrames = frames >= 2000 ? 1000 : 0;
    const bool ok = RunGo(run, 30.0 + (frames + kWarmupFrames) * 0.2);
    StopProgram();
    if (!ok) return false;
    ReportRate("GO over TCP", run, 0.0);
    if (!run.blockEnds.empty()) {
        std::string blocks;
        double t = run.t0, cpu = run.cpu0;
        for (std::size_t i = 0; i < run.blockEnds.size(); ++i) {
            char item[64];
            std::snprintf(item, sizeof item, "%s%.2f ms (%.1f %%)", i ? ", " : "",
                          (run.blockEnds[i] - t) / run.blockFrames * 1000.0,
                          100.0 * (run.blockCpu[i] - cpu) / (run.blockEnds[i] - t));
            blocks += item;
            t = run.blockEnds[i];
            cpu = run.blockCpu[i];
        }
        std::printf("    a frame, and the CPU, in blocks of %d frames: %s\n", run.blockFrames,
                    blocks.c_str());
    }
    ReportCpu("CPU while GO polls over TCP, SOURCE on the R,G,B chart", run.cpu1 - run.cpu0, run.t1 - run.t0);
    std::printf("Memory: VmRSS %ld kB after the first %d frames, %ld kB after %d more: growth %ld kB "
                "(goal under 1024 kB)\n",
                run.rss0, run.warmup, run.rss1, run.frames, run.rss1 - run.rss0);
    return true;
}

void WriteComPorts(const QTemporaryDir& dir, const std::string& device) {
    std::ofstream(JoinPath(dir.path().toStdString(), "comports.ini"))
        << kSerialComPort << "=" << device << "\n";
}

// GO at the serial line's pace on the program just started: a short warm-up, FRAMES measured, the
// rate against 1 / (pause + dueSeconds) reported; the CPU a frame goes to cpuPerFrame.
bool MeasureGoAtLinePace(const char* what, int frames, double dueSeconds, const char* dueName,
                         double& cpuPerFrame) {
    GoRun run;
    run.warmup = 5;
    run.frames = frames;
    const bool ok = RunGo(run, 30.0 + (frames + run.warmup) * 0.3);
    StopProgram();
    if (!ok) return false;
    ReportRate(what, run, dueSeconds, dueName);
    cpuPerFrame = (run.cpu1 - run.cpu0) / run.frames;
    return true;
}

// GO over TCP with every data answer as late as the serial line's exchange takes (36 ms): frames
// at the serial line's pace, so that the scene moves as far between two frames and the program
// idles as long, and the CPU a frame compares the lines alone.
bool MeasureGoTcpAtSerialPace(int frames, double& cpuPerFrame) {
    SimProcess sim;
    const int lateMs = static_cast<int>(std::ceil(kSerialExchangeSeconds * 1000.0));
    if (!StartOnTcpWithRgbChart(sim, {"--delay", QString::number(lateMs), "--fault-order", "5"}))
        return false;
    char what[96];
    std::snprintf(what, sizeof what, "GO over TCP, each data answer %d ms late (the serial line's pace)",
                  lateMs);
    return MeasureGoAtLinePace(what, frames, lateMs / 1000.0, "answer delay", cpuPerFrame);
}

bool MeasureGoSerial(const QTemporaryDir& dir, int frames, double& cpuPerFrame) {
    const std::string line = dir.filePath("ttyGO").toStdString();
    SimProcess sim;
    if (!sim.start({"--pty", QString::fromStdString(line), "--baud", QString::number(kBaud)})) return false;
    WriteComPorts(dir, line);
    ProgramOptions options;
    options.serialPort = kSerialComPort;
    if (!StartProgram(options)) return false;
    ChooseSource(1); // the view of the TCP run, so that the CPU a frame compares the lines alone
    return MeasureGoAtLinePace("GO over RS-232 at 19200 baud", frames, kSerialExchangeSeconds, "wire",
                               cpuPerFrame);
}

// CPU while GO waits for an answer that comes after 2.5 s (only data frames are late).
bool MeasureWaitCpu(const QTemporaryDir& dir, bool serial) {
    const std::string line = dir.filePath("ttyWAIT").toStdString();
    QStringList args{"--delay", "2500", "--fault-order", "5"};
    if (serial)
        args << "--pty" << QString::fromStdString(line) << "--baud" << QString::number(kBaud);
    else
        args << "--tcp"
             << "127.0.0.1:0";
    SimProcess sim;
    if (!sim.start(args)) return false;
    ProgramOptions options;
    if (serial) {
        WriteComPorts(dir, line);
        options.serialPort = kSerialComPort;
    } else {
        options.tcpHost = "127.0.0.1";
        options.tcpPort = sim.port();
    }
    if (!StartProgram(options)) return false;
    double t0 = 0.0, t1 = 0.0, cpu0 = 0.0, cpu1 = 0.0;
    // Inside the first frame's wait: from 0.3 s to 2.3 s after GO, then STOP.
    QTimer::singleShot(300, [&] {
        t0 = Now();
        cpu0 = CpuSeconds();
    });
    QTimer::singleShot(2300, [&] {
        t1 = Now();
        cpu1 = CpuSeconds();
        Press(PANEL_BUTTONSTOP);
    });
    GoRun run;
    run.warmup = 1;
    run.frames = 0;
    const bool ok = RunGo(run, 10.0);
    StopProgram();
    if (!ok || t1 == 0.0) return false;
    ReportCpu(serial ? "CPU while GO waits 2.5 s for an answer over RS-232"
                     : "CPU while GO waits 2.5 s for an answer over TCP",
              cpu1 - cpu0, t1 - t0);
    return true;
}

// SEND to EEPROM over the paced line: from the start of SendPara until the sensor has received the
// 33rd frame, as a ratio to the time the 33 frames take on the wire.
bool MeasureEepromSend(const QTemporaryDir& dir, int repeats) {
    const std::string line = dir.filePath("ttySEND").toStdString();
    SimulatedSensor sensor;
    SimServer server(sensor);
    SimServerOptions serverOptions;
    serverOptions.ptyPath = line;
    serverOptions.baud = kBaud;
    std::string error;
    if (!server.start(serverOptions, error)) {
        std::fprintf(stderr, "hue3-bench-voruv: %s\n", error.c_str());
        return false;
    }
    WriteComPorts(dir, line);
    ProgramOptions options;
    options.serialPort = kSerialComPort;
    if (!StartProgram(options)) return false;
    Press(PANEL_EEPROM);
    double sendPara = 0.0;
    const std::vector<double> times = bench::TimeEepromSends(sensor, repeats, 0.0, &sendPara);
    StopProgram();
    server.stop();
    if (times.empty()) return std::fputs("hue3-bench-voruv: a send did not arrive whole\n", stderr), false;
    std::printf("    SendPara returned after %.2f ms; the line then carries the frames\n", sendPara * 1000.0);
    bench::PrintEepromSends("SEND to EEPROM at 19200 baud", times, bench::EepromSendWireSeconds(kBaud));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int goFrames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int serialFrames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    const bench::ProgramRun run(argc, argv);
    if (!run.ok()) return 1;
    const QTemporaryDir& dir = run.dir();

    double serialCpu = 0.0, pacedTcpCpu = 0.0;
    bool ok = MeasureGoSerial(dir, serialFrames, serialCpu);
    if (MeasureGoTcpAtSerialPace(serialFrames, pacedTcpCpu)) {
        std::printf(
            "CPU a frame, RS-232 against TCP at the same pace: %.3f ms / %.3f ms = %.2f (goal at most 1)\n",
            serialCpu * 1000.0, pacedTcpCpu * 1000.0, pacedTcpCpu > 0 ? serialCpu / pacedTcpCpu : 0.0);
    } else {
        ok = false;
    }
    ok = MeasureEepromSend(dir, 5) && ok;
    ok = MeasureWaitCpu(dir, false) && ok;
    ok = MeasureWaitCpu(dir, true) && ok;
    ok = DiagnoseGoTcp(std::min(goFrames, 200)) && ok;
    ok = MeasureGoTcp(goFrames) && ok;

    return ok ? 0 : 1;
}
