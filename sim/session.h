// SPDX-License-Identifier: Apache-2.0
// One conversation of the simulated sensor with a PC, independent of the transport: cuts frames,
// lets the sensor answer, shapes the answer by the faults and times every byte. On a paced line a
// request counts as received only after its bytes' line time and each answer byte leaves at the
// line rate; otherwise bytes move at once. The bytes a wire carries back to back (one segment of an
// answer) leave together once the last of them is due: a loaded machine that wakes the line late
// must not open a pause inside them that no wire has, between a frame's count and the bytes behind
// it.
#pragma once

#include "link/framereader.h"
#include "sim/faults.h"
#include "sim/simulatedsensor.h"

#include <deque>
#include <functional>
#include <limits>

// Seconds on the steady clock; the time base of every session.
double SimNow();

class SimSession {
public:
    SimSession(SimulatedSensor& sensor, std::function<FaultPlan()> faults, int baud /* 0 = unpaced */);

    void receive(const uint8_t* data, std::size_t count, double now);
    void queueUnasked(std::size_t count, double now);

    // Handles the requests that have arrived by now and returns the bytes to write now.
    std::vector<uint8_t> takeDue(double now);
    // When takeDue has something to do next; infinity when idle.
    double nextDue() const;
    // A PC that does not read its answers is not read either: once this much waits for it here and
    // in the transport, its requests stay in the kernel, whose full buffers then hold the PC back.
    static constexpr std::size_t kMaxWaitingBytes = 1024 * 1024;
    // Requests and answers held here, plus what the transport still has to send: false while the
    // PC is to be read no further.
    bool takesMore(std::size_t transportBacklog) const {
        return transportBacklog + out_.size() + frames_.size() * sizeof(FrameReader::Frame) <
               kMaxWaitingBytes;
    }
    // The frame limit of closeAfter is reached and its answer has left.
    bool closeDue() const { return closeRequested_ && out_.empty(); }
    // The close that is due is a hard one (reset, hang-up) rather than an orderly one.
    bool hardClose() const { return hardClose_; }

private:
    struct Pending {
        double at;
        FrameReader::Frame frame;
    };
    struct OutByte {
        double at;
        uint8_t value;
        bool endsSegment;
    };
    // The last byte of the segment that leaves next.
    const OutByte* nextSegmentEnd() const;
    void schedule(const std::vector<Segment>& segments, double start);

    SimulatedSensor& sensor_;
    std::function<FaultPlan()> faults_;
    double byteSeconds_ = 0.0;
    double inLineFreeAt_ = 0.0;
    double outLineFreeAt_ = 0.0;
    FrameReader reader_;
    std::deque<Pending> frames_;
    std::deque<OutByte> out_;
    int exchanges_ = 0;
    int closeAtSeen_ = 0; // frames of the order closeAtOrder names
    bool closeRequested_ = false;
    bool hardClose_ = false;
};
