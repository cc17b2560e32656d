// SPDX-License-Identifier: Apache-2.0
// hue3ctl get from many sensors at once against get from one: the wall time of the whole command
// (process start to exit, as a script sees it), one hue3-sensor-sim process serving all sensors
// on loopback TCP. The runs of the two forms alternate, so that a busy moment of the machine hits
// both alike; prints the median, lowest and highest of each and the ratio of the medians.
//   hue3-bench-ctl [RUNS [SENSORS [FOLDER]]]     (default 30 32, a temporary folder)
// FOLDER is where the files go, e.g. /dev/shm to leave the disk out.
#include "sim/simchildprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Seconds the command took, or a negative number when it failed.
double TimedRun(const QStringList& args) {
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(QCoreApplication::applicationDirPath() + "/hue3ctl", args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "hue3ctl %s: %s\n", args.join(' ').toLocal8Bit().constData(),
                     p.readAllStandardError().constData());
        return -1.0;
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

struct Figures {
    double median, lowest, highest;
};

Figures Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const int sensors = argc > 2 ? std::max(1, std::atoi(argv[2])) : 32;

    SimChildProcess sim;
    if (!sim.start({"--tcp", "127.0.0.1:0", "--count", QString::number(sensors)}) ||
        static_cast<int>(sim.ports.size()) != sensors) {
        std::fprintf(stderr, "hue3-sensor-sim did not start\n");
        return 1;
    }
    QTemporaryDir dir(argc > 3 ? QString::fromLocal8Bit(argv[3]) + "/hue3-bench-ctl-XXXXXX" : QString());
    if (!dir.isValid()) {
        std::fprintf(stderr, "no folder for the files\n");
        return 1;
    }
    const QString list = dir.filePath("line.txt");
    {
        std::ofstream out(list.toStdString());
        for (int k = 0; k < sensors; ++k)
            out << "s" << k + 1 << " tcp 127.0.0.1:" << sim.ports[k] << "\n";
    }
    const QStringList one{"--tcp", "127.0.0.1:" + QString::number(sim.ports[0]), "get",
                          dir.filePath("one.dat")};
    const QStringList many{"--sensors", list, "get", dir.filePath("many")};

    // The first runs fill the caches (executable, libraries) for both.
    if (TimedRun(one) < 0 || TimedRun(many) < 0) return 1;
    std::vector<double> oneTimes;
    std::vector<double> manyTimes;
    for (int i = 0; i < runs; ++i) {
        const double a = TimedRun(one);
        const double b = TimedRun(many);
        if (a < 0 || b < 0) return 1;
        oneTimes.push_back(a);
        manyTimes.push_back(b);
    }
    const Figures a = Of(oneTimes);
    const Figures b = Of(manyTimes);
    std::printf("hue3ctl get, wall time of the whole command, %d runs each, files in %s\n", runs,
                dir.path().toLocal8Bit().constData());
    std::printf("  1 sensor:    median %6.1f ms  (lowest %6.1f, highest %6.1f)\n", a.median * 1e3,
                a.lowest * 1e3, a.highest * 1e3);
    std::printf("  %d sensors: %s median %6.1f ms  (lowest %6.1f, highest %6.1f)\n", sensors,
                sensors < 10 ? " " : "", b.median * 1e3, b.lowest * 1e3, b.highest * 1e3);
    std::printf("  ratio of the medians: %.2f (at most 1.2 wanted)\n", b.median / a.median);
    if (sensors > 1)
        std::printf("  each further sensor adds %.2f ms (one after the other: %.1f ms each)\n",
                    (b.median - a.median) * 1e3 / (sensors - 1), a.median * 1e3);
    return 0;
}
