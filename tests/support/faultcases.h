// SPDX-License-Identifier: Apache-2.0
// The ways a line can fail that the fault matrices run every exchange against, and the simulated
// sensor's fault plan for each, sized to the exchange's answer and wait limit.
#pragma once

#include "link/codec.h"
#include "sim/faults.h"

#include <cmath>
#include <string>
#include <vector>

namespace hue3::test {

enum class Fault {
    NoAnswer,
    Short,
    Long,
    Split,
    Trickle,
    DelayInside,
    DelayPast,
    ClosedMidAnswer,
    ResetMidAnswer,
    HangUp,
    JunkBefore,
    // Two junk bytes, then the answer with its last two bytes held back: the count is reached one
    // word out of place and the rest comes late (a USB adapter's latency, a TCP segment boundary).
    JunkTailSoon, // 5 ms late
    JunkTailLate, // 100 ms late
};

inline std::vector<Fault> AllFaults() {
    std::vector<Fault> faults;
    for (int f = 0; f <= static_cast<int>(Fault::JunkTailLate); ++f)
        faults.push_back(static_cast<Fault>(f));
    return faults;
}

inline std::string FaultName(Fault f) {
    static const char* const names[] = {"NoAnswer",       "Short",       "Long",       "Split",
                                        "Trickle",        "DelayInside", "DelayPast",  "ClosedMidAnswer",
                                        "ResetMidAnswer", "HangUp",      "JunkBefore", "JunkTailSoon",
                                        "JunkTailLate"};
    return names[static_cast<int>(f)];
}

// The answer still arrives whole and in time.
inline bool Delivers(Fault f) {
    return f == Fault::Split || f == Fault::DelayInside;
}

// The answer is complete by its count but out of place, its rest coming late behind it.
inline bool LateTail(Fault f) {
    return f == Fault::JunkTailSoon || f == Fault::JunkTailLate;
}

// A frame of a stream (GO, the zoom view, the mean-value panel) is taken as soon as its count is in;
// the bytes behind it are found before the next request. Kept answers wait for the line to settle.
inline bool TakenInStream(Fault f) {
    return Delivers(f) || LateTail(f);
}

// A tail only a few milliseconds late may already be in when a stream's frame is read (too long)
// or not yet (taken, the tail found before the next request): either outcome is right.
inline bool EitherInStream(Fault f) {
    return f == Fault::JunkTailSoon;
}

// How long after an exchange gave up at its limit the sensor may still be sending the answer it was
// late with: that is not the answer to the next request.
inline double StillSendingSeconds(Fault f, double limit) {
    if (f == Fault::Trickle) return 0.3 * limit;
    if (f == Fault::DelayPast) return 0.5;
    if (LateTail(f)) return 0.2;
    return 0.0;
}

// Stray bytes behind every data frame: two sent unasked 10 ms after it, or (lateTail) the frame's
// last two bytes held back 100 ms behind two junk bytes before it, so that it is taken one word out
// of place and its rest comes late.
inline FaultPlan StrayBytesPlan(bool lateTail) {
    if (lateTail)
        return FaultPlan{.junkBefore = 2, .lateTailBytes = 2, .lateTailMs = 100, .onlyOrder = ORDER_DATA};
    return FaultPlan{.unaskedBytes = 2, .unaskedDelayMs = 10};
}

// The exchange the plan is for: its order, answer length, wait limit, and the time its request and
// answer take on the wire (0 on TCP).
struct ExchangeShape {
    uint16_t order;
    int length;
    double limit;
    double lineSeconds;
};

inline FaultPlan PlanFor(Fault fault, const ExchangeShape& x) {
    FaultPlan f;
    f.onlyOrder = x.order;
    switch (fault) {
    case Fault::NoAnswer:
        f.noAnswer = true;
        break;
    case Fault::Short:
        f.shortBy = 1;
        break;
    case Fault::Long:
        f.extraBytes = 3;
        break;
    case Fault::Split:
        f.segments = 3;
        f.segmentPauseMs = 40;
        break;
    case Fault::Trickle:
        // The whole answer would take a quarter longer than the limit.
        f.trickleMs = static_cast<int>(std::ceil(x.limit * 1250.0 / x.length));
        break;
    case Fault::DelayInside:
        f.delayMs = static_cast<int>((x.limit - 0.3 - x.lineSeconds) * 1000.0);
        break;
    case Fault::DelayPast:
        f.delayMs = static_cast<int>((x.limit + 0.3) * 1000.0);
        break;
    case Fault::ClosedMidAnswer:
        f.closeAfter = 1;
        f.shortBy = x.length / 2;
        break;
    case Fault::ResetMidAnswer:
        f.closeAfter = 1;
        f.shortBy = x.length / 2;
        f.hangUp = true;
        break;
    case Fault::HangUp:
        f.closeAfter = 1;
        f.noAnswer = true;
        f.hangUp = true;
        break;
    case Fault::JunkBefore:
        f.junkBefore = 7;
        break;
    case Fault::JunkTailSoon:
    case Fault::JunkTailLate:
        f.junkBefore = 2;
        f.lateTailBytes = 2;
        f.lateTailMs = fault == Fault::JunkTailSoon ? 5 : 100;
        break;
    }
    return f;
}

} // namespace hue3::test
