// SPDX-License-Identifier: Apache-2.0
#include "bench/eepromsend.h"

#include "bench/benchsupport.h"
#include "common/core/transactions.h"
#include "link/codec.h"
#include "rte/core/eventloop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace bench {

namespace {
constexpr int kSendFrames = 33; // order 1, 31 x order 2, order 6
constexpr double kArrivalLimitSeconds = 5.0;

// The send's frames received so far, and whether the last of them is the store order.
int WritesReceived(const SimulatedSensor& sensor, bool& endsWithStore) {
    // Counts from the start of the log on each call, so the caller must clear the log before a
    // send. Frames of other orders are skipped and leave endsWithStore as the last counted frame
    // set it.
    int n = 0;
    endsWithStore = false;
    for (const auto& f : sensor.received())
        if (f.order == ORDER_PARA || f.order == ORDER_ROW || f.order == ORDER_STORE) {
            ++n;
            endsWithStore = f.order == ORDER_STORE;
        }
    return n;
}
} // namespace

double EepromSendWireSeconds(int baud) {
    // Ten bits on the line for each byte: start, eight data, stop. With 36-byte frames at 19200
    // baud: 33 x 36 x 10 / 19200 = 0.619 s.
    return kSendFrames * kFrameBytes * 10.0 / baud;
}

std::vector<double> TimeEepromSends(SimulatedSensor& sensor, int repeats, double settleSeconds,
                                    double* sendParaSeconds) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        if (settleSeconds > 0.0) DelayWithEvents(settleSeconds);
        // Cleared after the settling time, so that frames arriving during it do not count towards
        // this send.
        sensor.clearReceived();
        const double start = Now();
        SendPara();
        if (i == 0 && sendParaSeconds) *sendParaSeconds = Now() - start;
        bool endsWithStore = false;
        // Polls the log every 200 microseconds, which bounds how late the end is noticed; the time
        // limit keeps a lost frame from hanging the loop.
        while (WritesReceived(sensor, endsWithStore) < kSendFrames && Now() - start < kArrivalLimitSeconds)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const double end = Now();
        const int writes = WritesReceived(sensor, endsWithStore);
        // The count must match exactly, as the loop also ends on the time limit or with more
        // frames than expected. popups.count is not reset here, so an earlier popup fails the send
        // too.
        if (writes != kSendFrames || !endsWithStore || popups.count != 0) {
            std::fprintf(stderr, "the sensor received %d of the %d frames of a send%s%s\n", writes,
                         kSendFrames, endsWithStore ? "" : ", not ending with the store order",
                         popups.count ? ", and a popup came" : "");
            // One bad send discards the times already taken, so a caller gets either all repeats
            // or none.
            return {};
        }
        times.push_back(end - start);
    }
    return times;
}

void PrintEepromSends(const char* label, const std::vector<double>& times, double wireSeconds) {
    double sum = 0.0;
    for (double t : times)
        sum += t;
    // times must not be empty: the mean divides by its size and the worst value is read through
    // max_element.
    const double mean = sum / static_cast<double>(times.size());
    std::printf("%s: %.1f ms for 33 frames, ratio %.3f to the %.1f ms wire time (mean of %zu; worst %.1f ms; "
                "goal within 5 %%)\n",
                label, mean * 1000.0, mean / wireSeconds, wireSeconds * 1000.0, times.size(),
                *std::max_element(times.begin(), times.end()) * 1000.0);
}

} // namespace bench
