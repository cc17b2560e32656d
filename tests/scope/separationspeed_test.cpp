// SPDX-License-Identifier: Apache-2.0
// How long the SEPARATION list takes after an edit of the teach table with all 31 rows active. It
// measures processor time, so it runs while no other test loads the machine.
#include "separationviewfixture.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

TEST_F(SeparationViewTest, thirtyOneActiveRowsAreListedAndRedrawnWithinFiveMilliseconds) {
    press(PANEL_PARAVISIBLE);
    press(PANEL_SEPVISIBLE);
    for (int r = 0; r < 31; ++r)
        setRow(r, {100 + 120 * (r % 6), 100 + 120 * (r / 6), 50 + r, 1000 + 10 * r, 100});
    enter(PANEL_MAXCOLNO, 31);
    settle();
    ASSERT_EQ(list()->rowCount(), 465);
    list()->window()->show();
    // The processor time of this thread: what the work costs, whatever else the machine runs.
    auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
        const double start = cpuMs();
        editCell(PANEL_TEACHTABLE, 3, 1 + i % 31, 40 + i); // a CTO typed by the user
        settle();
        list()->repaint();
        times.push_back(cpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "separation list, 465 pairs, recompute and redraw after an edit: median %.2f ms, worst %.2f ms\n",
        times[times.size() / 2], times.back());
    EXPECT_LT(times[times.size() / 2], 5.0);
    const separation::Pair first = separation::Pairs(SeparationRows(), 31).front();
    EXPECT_EQ(listCell(0, 0), std::to_string(first.a) + "-" + std::to_string(first.b))
        << "the list shows the last edit";
    EXPECT_EQ(SeparationRows()[20][2], 60) << "the CTO typed last";
}

} // namespace
