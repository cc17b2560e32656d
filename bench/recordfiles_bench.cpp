// SPDX-License-Identifier: Apache-2.0
// Measures how record files and the recorder graph scale:
//   - `Hue3-Voruv --export-csv` of generated record files of SIZES megabytes (default 1, 100 and 1000):
//     megabytes per second and the peak memory (RSS) of the exporting process. The files are written
//     to TMPDIR (default /tmp) and deleted afterwards; a size that does not fit the free space (twice
//     the file plus 1 GB) is skipped and said so.
//   - the recorder graph holding 1,000, 20,000 and 65,535 frames, its panel shown: a repaint (the
//     SIGNAL switch, a resize) and adding one frame (plot and paint).
//   hue3-bench-recordfiles [SIZES_MB...]   (0 alone: the graph only)
#include "bench/benchsupport.h"
#include "common/core/programstate.h"
#include "rte/core/fileutil.h"
#include "rte/eventloop.h"
#include "rte/panels/panelaccess.h"
#include "rte/panels/userint.h"
#include "scope/recorder/recordergraph.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using bench::Now;

// A record file of about megabytes MB with values that change from line to line.
bool WriteRecordFile(const std::string& path, double megabytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fputs("DATE\tTIME\tRED\tGREEN\tBLUE\tX s\tY i\tINT M\tTEMP\t\r\n", f);
    const long long target = static_cast<long long>(megabytes * 1e6);
    long long written = 0;
    char line[128];
    for (unsigned i = 0; written < target; ++i) {
        const unsigned s = i % 86400;
        const int n = std::snprintf(
            line, sizeof line, "12-%02u-2026\t%02u:%02u:%02u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\r\n",
            1 + (i / 86400) % 28, s / 3600, s / 60 % 60, s % 60, (i * 7) % 4096, (i * 13) % 4096,
            (i * 17) % 4096, 3000 + i % 1000, 3100 + i % 900, (i * 31) % 65536, 20 + i % 40);
        std::fwrite(line, 1, static_cast<size_t>(n), f);
        written += n;
    }
    return std::fclose(f) == 0;
}

double FreeBytes(const std::string& dir) {
    struct statvfs s {};
    if (statvfs(dir.c_str(), &s) != 0) return 0.0;
    return static_cast<double>(s.f_bavail) * static_cast<double>(s.f_frsize);
}

struct ExportRun {
    bool ok = false;
    double seconds = 0.0;
    double cpuSeconds = 0.0; // user + system: what the export costs on a machine of its own
    long peakKb = 0;
};

// The real executable, as a user runs it; its own peak RSS from wait4.
ExportRun RunExport(const std::string& program, const std::string& in, const std::string& out) {
    ExportRun run;
    const double t0 = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(program.c_str(), program.c_str(), "--export-csv", in.c_str(), out.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = Now() - t0;
    run.peakKb = usage.ru_maxrss;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void MeasureExports(const std::vector<double>& sizes) {
    const std::string program = (QCoreApplication::applicationDirPath() + "/Hue3-Voruv").toStdString();
    const std::string dir = qEnvironmentVariable("TMPDIR", "/tmp").toStdString();
    for (double mb : sizes) {
        const double free = FreeBytes(dir);
        if (free < 2.0 * mb * 1e6 + 1e9) {
            std::printf("Export of %.0f MB: skipped, %.1f GB free in %s\n", mb, free / 1e9, dir.c_str());
            continue;
        }
        const std::string in = dir + "/hue3-bench-" + std::to_string(getpid()) + ".dat";
        const std::string out = dir + "/hue3-bench-" + std::to_string(getpid()) + ".csv";
        if (!WriteRecordFile(in, mb)) {
            std::printf("Export of %.0f MB: the record file could not be written\n", mb);
            continue;
        }
        const ExportRun run = RunExport(program, in, out);
        std::remove(in.c_str());
        std::remove(out.c_str());
        if (!run.ok) {
            std::printf("Export of %.0f MB: FAILED\n", mb);
            continue;
        }
        std::printf("Export of %.0f MB: %.2f s, %.0f MB/s (CPU %.2f s: %.0f MB/s), peak RSS %.1f MB\n", mb,
                    run.seconds, mb / run.seconds, run.cpuSeconds, mb / std::max(run.cpuSeconds, 1e-3),
                    run.peakKb / 1024.0);
    }
}

// CPU time of the program's thread, in milliseconds: what a step costs on a machine of its own, which
// the wall clock on a busy machine only stretches.
double ThreadMs() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// Wall and CPU time of steps, in milliseconds per step.
struct Cost {
    double wall = 0.0, cpu = 0.0;
    int steps = 0;
    template <typename F> void add(F step) {
        const double w0 = Now(), c0 = ThreadMs();
        step();
        wall += (Now() - w0) * 1000.0;
        cpu += ThreadMs() - c0;
        ++steps;
    }
    double wallMs() const { return wall / steps; }
    double cpuMs() const { return cpu / steps; }
};

QWidget* Graph(int control) {
    return ControlWidget(panels.graphp, control);
}

void ChooseSignal(int signal) {
    SetCtrlVal(panels.graphp, GRAPHP_SIGNAL, signal);
    SelectRecordSignal();
}

// The graph holding frames frames: what a repaint and a further frame cost, in milliseconds.
void MeasureGraph(int frames) {
    constexpr int kSamples = 10;
    std::vector<recordfile::Record> records(static_cast<size_t>(frames - kSamples));
    for (size_t i = 0; i < records.size(); ++i)
        records[i].values = {static_cast<uint16_t>(i * 7 % 4096),
                             static_cast<uint16_t>(i * 13 % 4096),
                             static_cast<uint16_t>(i * 17 % 4096),
                             3000,
                             3100,
                             static_cast<uint16_t>(i * 31 % 4096),
                             25};
    DisplayPanel(panels.graphp);
    ChooseSignal(0);
    ReplayRecords(records);
    ProcessSystemEvents();
    Graph(GRAPHP_GRAPHRED)->repaint();

    // A further frame while recording: plotted, then drawn by the shown graph.
    Cost plot, paint;
    for (int i = 0; i < kSamples; ++i) {
        frameVars.dataR = static_cast<uint16_t>(i % 2 ? 4000 : 100);
        plot.add([] { PlotRecordedFrame(); });
        paint.add([] { Graph(GRAPHP_GRAPHRED)->repaint(); });
    }
    // SIGNAL switched to a curve that changed since it was last shown: drawn from scratch.
    Cost signalSwitch;
    const int shown[] = {GRAPHP_GRAPHRED, GRAPHP_GRAPHGREEN};
    for (int i = 0; i < kSamples; ++i) {
        PlotRecordedFrame();
        signalSwitch.add([&] {
            ChooseSignal((i + 1) % 2);
            Graph(shown[(i + 1) % 2])->repaint();
        });
    }
    ChooseSignal(0);
    QWidget* window = PanelWindow(panels.graphp);
    const QSize size = window->size();
    Cost resize;
    for (int i = 0; i < kSamples; ++i)
        resize.add([&] {
            window->resize(size + QSize(i % 2 ? 0 : 40, i % 2 ? 0 : 30));
            ProcessSystemEvents();
            Graph(GRAPHP_GRAPHRED)->repaint();
        });
    std::printf(
        "Graph of %d frames (ms per step, CPU of the program's thread / wall): SIGNAL switch %.2f / %.2f, "
        "resize %.2f / %.2f; a further frame: plot %.3f / %.3f, paint %.2f / %.2f; RSS %.1f MB\n",
        frames, signalSwitch.cpuMs(), signalSwitch.wallMs(), resize.cpuMs(), resize.wallMs(), plot.cpuMs(),
        plot.wallMs(), paint.cpuMs(), paint.wallMs(), bench::RssKilobytes() / 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<double> sizes; // "0" alone: the graph only
    for (int i = 1; i < argc; ++i)
        if (std::atof(argv[i]) > 0.0) sizes.push_back(std::atof(argv[i]));
    if (argc == 1) sizes = {1, 100, 1000};
    const bench::ProgramRun run(argc, argv);
    if (!run.ok()) return 1;
    MeasureExports(sizes);

    bench::SimProcess sim;
    if (!bench::StartOnTcp(sim)) return 1;
    bench::Press(PANEL_BUTTONOPENRECORDER);
    for (int frames : {1000, 20000, 65535})
        MeasureGraph(frames);
    bench::StopProgram();
    return bench::popups.count == 0 ? 0 : 1;
}
