// SPDX-License-Identifier: Apache-2.0
#include "sim/faults.h"

#include <algorithm>

// Turns one honest answer into timed pieces, each delay counting from the piece before. The faults
// build on each other in order: cut the end, append extras, put junk in front, split off the late
// tail, then divide the rest. An answer to an order the plan does not name leaves whole and at
// once.
std::vector<Segment> ShapeAnswer(std::vector<uint8_t> answer, uint16_t order, const FaultPlan& f) {
    std::vector<Segment> out;
    if (answer.empty()) return out; // stores answer nothing, faulty or not
    if (f.onlyOrder == 0 || f.onlyOrder == order) {
        if (f.noAnswer) return out;
        answer.resize(answer.size() - std::min<std::size_t>(answer.size(), std::max(f.shortBy, 0)));
        answer.insert(answer.end(), static_cast<std::size_t>(std::max(f.extraBytes, 0)), kExtraByte);
        answer.insert(answer.begin(), static_cast<std::size_t>(std::max(f.junkBefore, 0)), kJunkByte);
        Segment tail;
        // The tail is cut after the extras are added, so it may consist of them. Trickling
        // overrides it.
        if (f.lateTailBytes > 0 && f.trickleMs <= 0) {
            const std::size_t n =
                std::min<std::size_t>(static_cast<std::size_t>(f.lateTailBytes), answer.size());
            tail.delaySeconds = std::max(f.lateTailMs, 0) / 1000.0;
            tail.bytes.assign(answer.end() - static_cast<std::ptrdiff_t>(n), answer.end());
            answer.resize(answer.size() - n);
        }
        const bool trickle = f.trickleMs > 0;
        // No more pieces than bytes; an answer cut to nothing still gives one empty piece, but
        // none when trickling.
        const std::size_t pieces = trickle ? answer.size()
                                           : std::clamp<std::size_t>(std::max(f.segments, 1), 1,
                                                                     std::max<std::size_t>(answer.size(), 1));
        const int pauseMs = trickle ? f.trickleMs : f.segmentPauseMs;
        std::size_t from = 0;
        for (std::size_t k = 0; k < pieces; ++k) {
            // Multiplying before dividing spreads the remainder: 10 bytes in 3 pieces end at 3, 6
            // and 10.
            const std::size_t to = answer.size() * (k + 1) / pieces;
            Segment s;
            s.delaySeconds = (k == 0 ? f.delayMs : pauseMs) / 1000.0;
            s.bytes.assign(answer.begin() + static_cast<std::ptrdiff_t>(from),
                           answer.begin() + static_cast<std::ptrdiff_t>(to));
            out.push_back(std::move(s));
            from = to;
        }
        if (!tail.bytes.empty()) out.push_back(std::move(tail));
    } else {
        out.push_back({0.0, std::move(answer)});
    }
    // Follows answers to other orders too, as onlyOrder does not limit it.
    if (f.unaskedBytes > 0)
        out.push_back({f.unaskedDelayMs / 1000.0,
                       std::vector<uint8_t>(static_cast<std::size_t>(f.unaskedBytes), kUnaskedByte)});
    return out;
}
