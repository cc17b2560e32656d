// SPDX-License-Identifier: Apache-2.0
// The paced line's timing of an answer: each piece the sensor sends back to back leaves whole once
// its last byte is due at the line rate, so a line woken late can delay a piece but never open a
// pause inside it; the pieces keep their pauses and the wire time of every byte.
#include "sim/session.h"
#include "simtestsupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int kBaud = 19200;
constexpr double kByteSeconds = 10.0 / kBaud;
constexpr std::size_t kRequestBytes = 36;
constexpr uint16_t kVersionOrder = 7; // answered by 48 bytes

struct PieceCase {
    std::string name;
    FaultPlan faults;
    // Each piece: its pause before it, and its bytes.
    std::vector<std::pair<double, std::size_t>> pieces;
};

FaultPlan Split(int segments, int pauseMs) {
    FaultPlan f;
    f.segments = segments;
    f.segmentPauseMs = pauseMs;
    return f;
}

FaultPlan LateTail(int bytes, int ms) {
    FaultPlan f;
    f.lateTailBytes = bytes;
    f.lateTailMs = ms;
    return f;
}

FaultPlan Unasked(int bytes, int ms) {
    FaultPlan f;
    f.unaskedBytes = bytes;
    f.unaskedDelayMs = ms;
    return f;
}

class SimPacingTest : public ::testing::TestWithParam<PieceCase> {};

TEST_P(SimPacingTest, eachPieceLeavesWholeWhenItsLastByteIsDue) {
    const PieceCase& c = GetParam();
    SimulatedSensor sensor;
    SimSession session(
        sensor, [&] { return c.faults; }, kBaud);
    const double start = 1000.0;
    const auto frame = MakeFrame(kVersionOrder);
    session.receive(frame.data(), frame.size(), start);

    // The request is in after its own wire time; nothing leaves before.
    double end = start + kRequestBytes * kByteSeconds;
    EXPECT_NEAR(session.nextDue(), end, 1e-9);
    EXPECT_TRUE(session.takeDue(end).empty());

    for (std::size_t k = 0; k < c.pieces.size(); ++k) {
        const auto [pause, bytes] = c.pieces[k];
        const double due = session.nextDue();
        end += pause + bytes * kByteSeconds;
        EXPECT_NEAR(due, end, 1e-9) << "piece " << k;
        // Woken while the piece is still on the wire (as late as its last byte but one): nothing yet.
        EXPECT_TRUE(session.takeDue(due - kByteSeconds / 2).empty()) << "piece " << k;
        EXPECT_EQ(session.takeDue(due).size(), bytes) << "piece " << k;
    }
    EXPECT_EQ(session.nextDue(), std::numeric_limits<double>::infinity());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SimPacingTest,
    ::testing::Values(PieceCase{"Whole", {}, {{0.0, 48}}},
                      PieceCase{"TwoPieces", Split(2, 30), {{0.0, 24}, {0.030, 24}}},
                      PieceCase{"ThreePiecesNoPause", Split(3, 0), {{0.0, 16}, {0.0, 16}, {0.0, 16}}},
                      PieceCase{"TailLate", LateTail(2, 5), {{0.0, 46}, {0.005, 2}}},
                      PieceCase{"UnaskedBehind", Unasked(10, 10), {{0.0, 48}, {0.010, 10}}}),
    [](const ::testing::TestParamInfo<PieceCase>& info) { return info.param.name; });

} // namespace
