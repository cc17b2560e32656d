// SPDX-License-Identifier: Apache-2.0
// Ways the simulated sensor can misbehave, and how an answer is shaped by them.
#pragma once

#include <cstdint>
#include <vector>

struct FaultPlan {
    bool noAnswer = false;   // answers nothing (stores still happen)
    int shortBy = 0;         // drops the last N bytes of an answer
    int extraBytes = 0;      // appends N bytes to an answer
    int segments = 1;        // sends an answer in K pieces ...
    int segmentPauseMs = 0;  // ... with this pause between two
    int delayMs = 0;         // waits before answering
    int trickleMs = 0;       // sends an answer one byte at a time, this many ms apart
    int junkBefore = 0;      // sends N junk bytes right before an answer
    int lateTailBytes = 0;   // holds the last N bytes of an answer back ...
    int lateTailMs = 100;    // ... this long (a USB adapter's latency, a TCP segment boundary)
    bool flood = false;      // TCP: from 50 ms after its first answer sends unasked bytes without
                             // end, as fast as the connection takes them
    int closeAfter = 0;      // TCP: closes the connection after K frames (0 = never); pty: goes silent
    bool hangUp = false;     // ... and the close is hard: TCP resets, the pty hangs up (device gone)
    int closeAtOrder = 0;    // closes as closeAfter does when frame closeAtCount of this order comes,
    int closeAtCount = 1;    // ... before the sensor takes it (a write cut off part-way)
    int unaskedBytes = 0;    // sends N bytes nobody asked for after each answer ...
    int unaskedDelayMs = 10; // ... this long after it
    uint16_t onlyOrder = 0;  // answer faults hit only this order (0 = every order)
};

// One piece of output: sent delaySeconds after the previous piece (or after the request).
struct Segment {
    double delaySeconds = 0.0;
    std::vector<uint8_t> bytes;
};

inline constexpr uint8_t kExtraByte = 0xEE;
inline constexpr uint8_t kUnaskedByte = 0xA5;
inline constexpr uint8_t kJunkByte = 0x5A;

// The pieces that leave the sensor for a request of order whose honest answer is answer.
std::vector<Segment> ShapeAnswer(std::vector<uint8_t> answer, uint16_t order, const FaultPlan& faults);
