// SPDX-License-Identifier: Apache-2.0
// Waiting in the event loop: it must not spin a core, and it ends as soon as its condition holds.
#include "rte/core/fileutil.h"
#include "rte/eventloop.h"
#include "tests/support/qtapp.h"

#include <QTimer>

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

class WaitForTest : public hue3::test::QtAppTest {};

TEST_F(WaitForTest, waitingForNothingUsesLittleCpu) {
    const double cpuBefore = ProcessCpuSeconds();
    const double start = Timer();
    EXPECT_FALSE(WaitFor([] { return false; }, 2.0));
    const double wall = Timer() - start;
    const double share = (ProcessCpuSeconds() - cpuBefore) / wall;
    std::printf("WaitFor: %.2f s waited, CPU %.2f%% of one core\n", wall, share * 100.0);
    EXPECT_GE(wall, 2.0);
    EXPECT_LT(wall, 2.5);
    EXPECT_LT(share, 0.05);
}

TEST_F(WaitForTest, endsWhenTheConditionHolds) {
    bool done = false;
    QTimer::singleShot(100, [&done] { done = true; });
    const double start = Timer();
    EXPECT_TRUE(WaitFor([&done] { return done; }, 5.0));
    EXPECT_LT(Timer() - start, 1.0);
}

class UserInterfaceLoopTest : public hue3::test::QtAppTest {};

// A quit asked for before the loop runs (a close handled while the program still starts) ends the
// next loop at once with its code; the loop after that runs until its own quit.
TEST_F(UserInterfaceLoopTest, aQuitBeforeTheLoopRunsIsNotLost) {
    QTimer lost; // ends a loop that missed the quit, so that the test fails instead of hanging
    lost.setSingleShot(true);
    QObject::connect(&lost, &QTimer::timeout, [] { QuitUserInterface(-1); });
    lost.start(2000);
    QuitUserInterface(3);
    double start = Timer();
    EXPECT_EQ(RunUserInterface(), 3);
    EXPECT_LT(Timer() - start, 0.1);
    lost.stop();

    QTimer::singleShot(200, [] { QuitUserInterface(5); });
    start = Timer();
    EXPECT_EQ(RunUserInterface(), 5);
    EXPECT_GE(Timer() - start, 0.15);
}

} // namespace
