// SPDX-License-Identifier: Apache-2.0
// Measures the teach tools of the operator program against the simulated sensor:
//   - the zoom view's frame rate over loopback TCP and over a pseudo-terminal paced at 19200 baud,
//     as a ratio to GO's limit 1 / (50 ms pause + the exchange's time on the wire), and the CPU time
//     the program takes meanwhile (31 taught circles drawn, the axes following the live point);
//   - AUTO ADJUST on 31 active rows: the adjustment itself and with the table read and written;
//   - the mean-value panel: its polling (GO's loop, started by the panel) over both lines as a ratio
//     to the same limit, and the time of a capture, an undo and a recompute with 100 captured rows.
// The program runs in this process, its panels offscreen; the sensor is the separate
// hue3-sensor-sim process (its --trace counts the requests), so the CPU time is the program's alone.
//   hue3-bench-teach [SECONDS [SERIAL_SECONDS]]     (defaults 60 and 20)
#include "bench/benchsupport.h"
#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "link/codec.h"
#include "link/sensorline.h"
#include "rte/core/fileutil.h"
#include "rte/eventloop.h"
#include "rte/panels/userint.h"
#include "scope/params/parameterset.h"
#include "scope/teach/meanvalueteach.h"
#include "scope/teach/teachlogic.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

using bench::Now;

constexpr double kPauseSeconds = 0.050;
constexpr int kBaud = kDefaultBaud; // the sensor's own rate, as the programs run it
constexpr double kSerialExchangeSeconds = (36 + 32) * 10.0 / kBaud;

// 31 taught rows spread over the colour plane, every band meeting every other: the adjustment works
// through all 199 passes.
void TeachThirtyOneRows() {
    for (int r = 0; r < teachlogic::kRows; ++r) {
        const int words[] = {300 + 97 * r, 2800 - 61 * r, 100, 2000, 100};
        for (int c = 0; c < 5; ++c)
            SetTableCellVal(panels.panel, PANEL_TEACHTABLE, c + 1, r + 1, words[c]);
    }
    SetCtrlVal(panels.panel, PANEL_MAXCOLNO, 31);
}

// A polling loop started by pressing start, measured for the given time after a warm-up second and
// then ended as a user would (stop): frames as the sensor counted them, and this process's CPU.
struct PollFigures {
    bool ok = false;
    double rate = 0.0, cpuPercent = 0.0;
    int frames = 0;
};
PollFigures MeasurePolling(bench::SimProcess& sim, double seconds, int start, void (*stop)()) {
    double t0 = 0, t1 = 0, cpu0 = 0, cpu1 = 0;
    int n0 = 0, n1 = 0;
    QTimer::singleShot(1000, [&] {
        t0 = Now();
        cpu0 = bench::CpuSeconds();
        n0 = sim.requestsSeen(ORDER_DATA);
    });
    QTimer::singleShot(static_cast<int>((1.0 + seconds) * 1000), [&] {
        t1 = Now();
        cpu1 = bench::CpuSeconds();
        n1 = sim.requestsSeen(ORDER_DATA);
        stop();
    });
    bench::Press(start); // returns when the loop has ended
    PollFigures f;
    f.ok = t1 != 0 && bench::popups.count == 0;
    if (!f.ok) return f;
    f.frames = n1 - n0;
    f.rate = f.frames / (t1 - t0);
    f.cpuPercent = 100.0 * (cpu1 - cpu0) / (t1 - t0);
    return f;
}

// The zoom view with 31 taught circles, ended as by a left click on the zoom graph.
bool MeasureZoom(const char* what, bench::SimProcess& sim, double seconds, double wireSeconds) {
    TeachThirtyOneRows();
    const PollFigures f =
        MeasurePolling(sim, seconds, PANEL_BUTTONZOOM, [] { Program().transactionState.poll = 0; });
    if (!f.ok) {
        std::fprintf(stderr, "hue3-bench-teach: the zoom view ended early\n");
        return false;
    }
    const double limit = 1.0 / (kPauseSeconds + wireSeconds);
    std::printf("Zoom view over %s: %.2f frames/s, ratio %.3f to the %.2f frames/s limit (%d frames, goal "
                "at least 0.97)\n",
                what, f.rate, f.rate / limit, limit, f.frames);
    std::printf("CPU while the zoom view polls over %s: %.2f %% of one core (goal under 5 %%)\n", what,
                f.cpuPercent);
    return true;
}

// The program against the simulated sensor over TCP, or (with serialDir) over a pseudo-terminal in
// that folder paced at 19200 baud, reached as COM port 1.
bool StartOnLine(bench::SimProcess& sim, const QTemporaryDir* serialDir) {
    ProgramOptions options;
    if (serialDir) {
        const std::string line = serialDir->filePath("ttyTEACH").toStdString();
        if (!sim.start({"--pty", QString::fromStdString(line), "--baud", QString::number(kBaud), "--trace"}))
            return false;
        std::ofstream(JoinPath(serialDir->path().toStdString(), "comports.ini")) << "1=" << line << "\n";
        options.serialPort = 1;
    } else {
        if (!sim.start({"--tcp", "127.0.0.1:0", "--trace"})) return false;
        options.tcpHost = "127.0.0.1";
        options.tcpPort = sim.port();
    }
    return bench::StartProgram(options);
}

const char* LineName(const QTemporaryDir* serialDir) {
    return serialDir ? "RS-232 at 19200 baud" : "TCP";
}

// What an exchange takes beyond the pause: the serial line's wire time, nothing over TCP.
double WireSeconds(const QTemporaryDir* serialDir) {
    return serialDir ? kSerialExchangeSeconds : 0.0;
}

bool ZoomOver(const QTemporaryDir* serialDir, double seconds) {
    bench::SimProcess sim;
    const bool ok =
        StartOnLine(sim, serialDir) && MeasureZoom(LineName(serialDir), sim, seconds, WireSeconds(serialDir));
    bench::StopProgram();
    return ok;
}

// The mean-value panel opened with nothing polling: it starts GO's loop, ended by STOP.
bool MeasureMeanValuePolling(const QTemporaryDir* serialDir, double seconds) {
    bench::SimProcess sim;
    if (!StartOnLine(sim, serialDir)) return false;
    const PollFigures f =
        MeasurePolling(sim, seconds, PANEL_BUTTONTEACHMEANVAL, [] { bench::Press(PANEL_BUTTONSTOP); });
    bench::StopProgram();
    if (!f.ok) {
        std::fprintf(stderr, "hue3-bench-teach: the mean-value panel's polling ended early\n");
        return false;
    }
    const double limit = 1.0 / (kPauseSeconds + WireSeconds(serialDir));
    std::printf("Mean-value panel polling over %s: %.2f frames/s, ratio %.3f to the %.2f frames/s limit (%d "
                "frames, goal at least 0.97); CPU %.2f %% of one core\n",
                LineName(serialDir), f.rate, f.rate / limit, limit, f.frames, f.cpuPercent);
    return true;
}

// Capture, undo and recompute with the capture table full: each timed as the button runs it.
bool MeasureCaptureTimes() {
    bench::SimProcess sim;
    if (!bench::StartOnTcp(sim)) return false;
    std::vector<double> captures, undos, recomputes;
    for (int i = 0; i < 120; ++i) {
        frameVars.dataX = static_cast<uint16_t>(1000 + i % 7);
        double t = Now();
        CBF_ButtonTpCapture(panels.teachp, 0, EVENT_COMMIT);
        captures.push_back((Now() - t) * 1000.0);
    }
    for (int i = 0; i < 20; ++i) {
        double t = Now();
        CBF_GridTpValues(panels.teachp, 0, EVENT_COMMIT); // what an edited cell runs
        recomputes.push_back((Now() - t) * 1000.0);
        t = Now();
        CBF_ButtonTpUndo(panels.teachp, 0, EVENT_COMMIT);
        undos.push_back((Now() - t) * 1000.0);
        CBF_ButtonTpCapture(panels.teachp, 0, EVENT_COMMIT);
    }
    bench::StopProgram();
    auto report = [](const char* what, std::vector<double>& ms) {
        std::sort(ms.begin(), ms.end());
        std::printf("%s with 100 captured rows: %.3f ms (median; worst %.3f ms; goal under 5 ms)\n", what,
                    ms[ms.size() / 2], ms.back());
    };
    captures.erase(captures.begin(), captures.begin() + 99); // only those with the table full
    report("A capture", captures);
    report("An undo", undos);
    report("A recompute", recomputes);
    return true;
}

// AUTO ADJUST's work without the zoom view that follows it: the adjustment alone, and with the
// table read into ctt and written back as the button does.
bool MeasureAutoAdjust() {
    bench::SimProcess sim;
    if (!bench::StartOnTcp(sim)) return false;
    TeachThirtyOneRows();
    std::vector<double> alone, withTable;
    for (int i = 0; i < 50; ++i) {
        CopyPanelToVars();
        for (auto& row : Program().paramVars.ctt)
            row[2] = 1;
        double t = Now();
        teachlogic::AutoAdjustTolerances(Program().paramVars.ctt, 31);
        alone.push_back((Now() - t) * 1000.0);

        t = Now();
        for (int r = 1; r <= teachlogic::kRows; ++r)
            SetTableCellVal(panels.panel, PANEL_TEACHTABLE, 3, r, 1);
        CopyPanelToVars();
        teachlogic::AutoAdjustTolerances(Program().paramVars.ctt, 31);
        CopyVarsToPanel();
        withTable.push_back((Now() - t) * 1000.0);
    }
    bench::StopProgram();
    std::sort(alone.begin(), alone.end());
    std::sort(withTable.begin(), withTable.end());
    std::printf("AUTO ADJUST on 31 active rows: adjustment %.2f ms (median; worst %.2f ms), with the table "
                "read and written %.2f ms (median; worst %.2f ms); goal under 20 ms\n",
                alone[alone.size() / 2], alone.back(), withTable[withTable.size() / 2], withTable.back());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 60.0;
    const double serialSeconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 20.0;
    const bench::ProgramRun run(argc, argv);
    if (!run.ok()) return 1;
    const QTemporaryDir& dir = run.dir();

    bool ok = MeasureAutoAdjust();
    ok = ZoomOver(nullptr, seconds) && ok;
    ok = ZoomOver(&dir, serialSeconds) && ok;
    ok = MeasureCaptureTimes() && ok;
    ok = MeasureMeanValuePolling(nullptr, seconds) && ok;
    ok = MeasureMeanValuePolling(&dir, serialSeconds) && ok;

    return ok ? 0 : 1;
}
