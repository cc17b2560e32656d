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

} // namespace
