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

SimSession::SimSession(SimulatedSensor& sensor, std::function<FaultPlan()> faults, int baud)
    : sensor_(sensor), faults_(std::move(faults)), byteSeconds_(baud > 0 ? kBitsPerByte / baud : 0.0) {}

void SimSession::receive(const uint8_t* data, std::size_t count, double now) {
    for (std::size_t i = 0; i < count; ++i) {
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
        t += s.delaySeconds;
        for (uint8_t b : s.bytes) {
            if (byteSeconds_ > 0.0) {
                t = std::max(t, outLineFreeAt_) + byteSeconds_;
                outLineFreeAt_ = t;
            }
            out_.push_back({t, b});
        }
    }
}

std::vector<uint8_t> SimSession::takeDue(double now) {
    while (!frames_.empty() && frames_.front().at <= now && !closeRequested_) {
        const Pending p = frames_.front();
        frames_.pop_front();
        const FaultPlan faults = faults_();
        const uint16_t order = static_cast<uint16_t>(p.frame[2] * 256 + p.frame[3]);
        if (faults.closeAtOrder > 0 && order == faults.closeAtOrder &&
            ++closeAtSeen_ >= std::max(faults.closeAtCount, 1)) {
            closeRequested_ = true;
            hardClose_ = faults.hangUp;
            break;
        }
        schedule(ShapeAnswer(sensor_.handle(p.frame), order, faults), p.at);
        if (faults.closeAfter > 0 && ++exchanges_ >= faults.closeAfter) {
            closeRequested_ = true;
            hardClose_ = faults.hangUp;
        }
    }
    std::vector<uint8_t> due;
    while (!out_.empty() && out_.front().at <= now) {
        due.push_back(out_.front().value);
        out_.pop_front();
    }
    return due;
}

double SimSession::nextDue() const {
    double next = std::numeric_limits<double>::infinity();
    if (!frames_.empty() && !closeRequested_) next = frames_.front().at;
    if (!out_.empty()) next = std::min(next, out_.front().at);
    return next;
}
