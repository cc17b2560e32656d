// SPDX-License-Identifier: Apache-2.0
#include "sim/session.h"

#include <algorithm>
#include <chrono>

namespace {
constexpr double kBitsPerByte = 10.0; // start bit, 8 data bits, stop bit
} // namespace

double SimNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// At 9600 baud a byte takes 10 / 9600 s, about 1.04 ms. A baud of 0 or less gives 0.0, which
// receive() and schedule() take as an unpaced line.
SimSession::SimSession(SimulatedSensor& sensor, std::function<FaultPlan()> faults, int baud)
    : sensor_(sensor), faults_(std::move(faults)), byteSeconds_(baud > 0 ? kBitsPerByte / baud : 0.0) {}

void SimSession::receive(const uint8_t* data, std::size_t count, double now) {
    for (std::size_t i = 0; i < count; ++i) {
        // Bytes handed over in one call still follow one another on the line, each starting when
        // the one before has ended, so a frame bears the time of its last byte.
        const double arrives = byteSeconds_ > 0.0 ? std::max(now, inLineFreeAt_) + byteSeconds_ : now;
        inLineFreeAt_ = arrives;
        if (reader_.push(data[i])) frames_.push_back({arrives, reader_.frame()});
    }
}

void SimSession::queueUnasked(std::size_t count, double now) {
    schedule({{0.0, std::vector<uint8_t>(count, kUnaskedByte)}}, now);
}

void SimSession::schedule(const std::vector<Segment>& segments, double start) {
    // Output keeps its order: nothing is scheduled before what is already waiting.
    double t = out_.empty() ? start : std::max(start, out_.back().at);
    for (const Segment& s : segments) {
        // Delays add up, and a segment without bytes still shifts those after it.
        t += s.delaySeconds;
        for (std::size_t i = 0; i < s.bytes.size(); ++i) {
            if (byteSeconds_ > 0.0) {
                t = std::max(t, outLineFreeAt_) + byteSeconds_;
                outLineFreeAt_ = t;
            }
            out_.push_back({t, s.bytes[i], i + 1 == s.bytes.size()});
        }
    }
}

std::vector<uint8_t> SimSession::takeDue(double now) {
    while (!frames_.empty() && frames_.front().at <= now && !closeRequested_) {
        const Pending p = frames_.front();
        frames_.pop_front();
        const FaultPlan faults = faults_();
        const uint16_t order = static_cast<uint16_t>(p.frame[2] * 256 + p.frame[3]);
        // The count rises only for frames of the named order, because the tests before it cut the
        // evaluation short. With closeAtCount 2 the first such frame is handled as usual and the
        // second closes without reaching the sensor.
        if (faults.closeAtOrder > 0 && order == faults.closeAtOrder &&
            ++closeAtSeen_ >= std::max(faults.closeAtCount, 1)) {
            closeRequested_ = true;
            hardClose_ = faults.hangUp;
            break;
        }
        // Timed from the frame's arrival, not from now, so a late call does not push the answer
        // back.
        schedule(ShapeAnswer(sensor_.handle(p.frame), order, faults), p.at);
        if (faults.closeAfter > 0 && ++exchanges_ >= faults.closeAfter) {
            closeRequested_ = true;
            hardClose_ = faults.hangUp;
        }
    }
    std::vector<uint8_t> due;
    // Runs after the requests are handled, so an answer without delay can leave in the same call.
    for (const OutByte* end = nextSegmentEnd(); end && end->at <= now; end = nextSegmentEnd()) {
        bool last = false;
        while (!last) {
            last = out_.front().endsSegment;
            due.push_back(out_.front().value);
            out_.pop_front();
        }
    }
    return due;
}

const SimSession::OutByte* SimSession::nextSegmentEnd() const {
    for (const OutByte& b : out_)
        if (b.endsSegment) return &b;
    return nullptr;
}

double SimSession::nextDue() const {
    double next = std::numeric_limits<double>::infinity();
    // After a close request takeDue() handles no more frames; counting a waiting one would wake
    // the caller for nothing.
    if (!frames_.empty() && !closeRequested_) next = frames_.front().at;
    if (const OutByte* end = nextSegmentEnd()) next = std::min(next, end->at);
    return next;
}
