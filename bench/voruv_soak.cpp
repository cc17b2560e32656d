// SPDX-License-Identifier: Apache-2.0
// Soak: the operator program polls (GO) against hue3-sensor-sim over loopback TCP for a long time,
// and every sample period prints the frames so far, its resident memory and its CPU share over the
// period. It fails when a popup appears (a frame was lost), GO ends by itself, or the memory keeps
// growing (the last sample more than 1 MB above the first).
//   hue3-soak-voruv [MINUTES [SAMPLE_SECONDS]]     (defaults 60 and 60)
#include "bench/benchsupport.h"
#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "rte/core/fileutil.h"
#include "rte/core/popups.h"
#include "rte/eventloop.h"
#include "voruv_uir.h"

#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr long kGrowthLimitKb = 1024;

struct Sample {
    double t;
    double cpu;
    long rssKb;
    long frames;
};

long g_frames = 0;
void (*g_showFrame)() = nullptr;
void CountFrame() {
    g_showFrame();
    ++g_frames;
}

} // namespace

int main(int argc, char** argv) {
    const double minutes = argc > 1 ? std::max(0.01, std::atof(argv[1])) : 60.0;
    const double period = argc > 2 ? std::max(0.5, std::atof(argv[2])) : 60.0;
    const bench::ProgramRun run(argc, argv);
    if (!run.ok()) return 1;

    bench::SimProcess sim;
    if (!bench::StartOnTcp(sim)) return 1;
    g_showFrame = Program().transactionHooks.showDataFrame;
    Program().transactionHooks.showDataFrame = CountFrame;

    std::vector<Sample> samples{{bench::Now(), bench::CpuSeconds(), bench::RssKilobytes(), 0}};
    std::printf("Soak: GO over TCP for %.1f min, a sample every %.0f s\n", minutes, period);
    const int sampleCount = std::max(1, static_cast<int>(std::lround(minutes * 60.0 / period)));
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const Sample s{bench::Now(), bench::CpuSeconds(), bench::RssKilobytes(), g_frames};
        const Sample& p = samples.back();
        std::printf("  %6.1f min: %8ld frames (%.1f/s), VmRSS %ld kB, CPU %.1f %% of a core\n",
                    (s.t - samples.front().t) / 60.0, s.frames, (s.frames - p.frames) / (s.t - p.t), s.rssKb,
                    100.0 * (s.cpu - p.cpu) / (s.t - p.t));
        samples.push_back(s);
        if (static_cast<int>(samples.size()) > sampleCount)
            Program().transactionState.poll = 0; // as STOP does
    });
    sampler.start(static_cast<int>(period * 1000.0));
    QTimer::singleShot(static_cast<int>(minutes * 60'000.0 + period * 1000.0),
                       [] { Program().transactionState.poll = 0; });
    bench::Press(PANEL_BUTTONGO); // returns when GO ends

    const Sample& first = samples.size() > 1 ? samples[1] : samples.front();
    const long growth = samples.back().rssKb - first.rssKb;
    std::printf("Frames %ld, popups %d, VmRSS growth after the first sample %ld kB (limit %ld kB)\n",
                g_frames, bench::popups.count, growth, kGrowthLimitKb);
    const bool ok = bench::popups.count == 0 && static_cast<int>(samples.size()) > sampleCount &&
                    growth <= kGrowthLimitKb;
    bench::StopProgram();
    return ok ? 0 : 1;
}
