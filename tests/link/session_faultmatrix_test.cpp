// SPDX-License-Identifier: Apache-2.0
// The session against a misbehaving sensor, over loopback TCP and over a pseudo-terminal paced at
// 19200 baud, without any panel: every exchange x every way a line can fail. Each case ends within
// its limit with the status the fault calls for, hands on no false answer, keeps no core busy, and
// the same exchange succeeds once the fault is healed. The programs' own matrices run the same faults
// through their panels on top of this engine.
#include "sessiontestsupport.h"
#include "sim/simserver.h"
#include "tests/support/faultcases.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <iostream>

namespace {

using namespace hue3::test;

enum class Line { Tcp, Pty };
struct SessionCase {
    Line line;
    uint16_t order;
    Fault fault;
};

constexpr int kBaud = 19200;
constexpr double kByteSeconds = 10.0 / kBaud;
// Short limits keep the matrix quick; the faults are sized to them.
constexpr double kLimit = 0.6;
// Past the limit an exchange may last one turn of the event loop; no more.
constexpr double kMargin = 0.05;

bool LosesLine(const SessionCase& c) {
    if (c.fault == Fault::ResetMidAnswer || c.fault == Fault::HangUp) return true;
    return c.fault == Fault::ClosedMidAnswer && c.line == Line::Tcp;
}

// Answers kept by themselves wait for the line to settle; frames of a stream do not.
bool Kept(const SessionCase& c) {
    return AnswerSettleMs(c.order) > 0;
}

ExchangeStatus Expected(const SessionCase& c) {
    if (Delivers(c.fault)) return ExchangeStatus::Complete;
    if (LateTail(c.fault)) return Kept(c) ? ExchangeStatus::TooLong : ExchangeStatus::Complete;
    if (LosesLine(c)) return ExchangeStatus::Closed;
    if (c.fault == Fault::Long || c.fault == Fault::JunkBefore) return ExchangeStatus::TooLong;
    return ExchangeStatus::NoAnswer;
}

double LineSeconds(const SessionCase& c) {
    return c.line == Line::Pty ? (kFrameBytes + ResponseLength(c.order)) * kByteSeconds : 0.0;
}

std::string CaseName(const ::testing::TestParamInfo<SessionCase>& info) {
    const SessionCase& c = info.param;
    return std::string(c.line == Line::Tcp ? "Tcp" : "Pty") + "_Order" + std::to_string(c.order) + "_" +
           FaultName(c.fault);
}

class SessionFaultMatrix : public ::testing::TestWithParam<SessionCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SimServerOptions options;
        if (GetParam().line == Line::Tcp) {
            options.tcp = true;
            options.tcpPort = 0;
        } else {
            options.ptyPath = linkPath();
            options.baud = kBaud;
        }
        std::string error;
        ASSERT_TRUE(server.start(options, error)) << error;
        QObject::connect(&session, &SensorSession::lost, [this] { ++losses; });
        open();
    }

    void open() {
        const SensorLine a =
            GetParam().line == Line::Tcp ? TcpAddress(server.tcpPort()) : SerialAddress(linkPath());
        ASSERT_EQ(OpenSession(session, a), 0);
        ASSERT_TRUE(RunExchange(session, ORDER_VERSION).ok()) << "the sensor answers before the fault";
    }

    // Reached by its link, never by /dev/pts/N: after a hang-up the number goes to whoever opens a
    // terminal next.
    std::string linkPath() const { return dir.filePath("tty").toStdString(); }

    QTemporaryDir dir;
    SimulatedSensor sensor;
    SimServer server{sensor};
    SensorSession session;
    int losses = 0;
};

TEST_P(SessionFaultMatrix, endsInItsLimitWithItsStatusAndWorksAgainOnceHealed) {
    const SessionCase& c = GetParam();
    const int length = static_cast<int>(ResponseLength(c.order));
    server.setFaults(PlanFor(c.fault, {c.order, length, kLimit, LineSeconds(c)}));

    const double cpu0 = ThreadCpuSeconds();
    const ExchangeResult r = RunExchange(session, c.order, kLimit);
    const double cpu = ThreadCpuSeconds() - cpu0;

    if (!Kept(c) && EitherInStream(c.fault) && r.status == ExchangeStatus::TooLong) {
        // The tail was already in when the frame was read.
    } else {
        EXPECT_EQ(r.status, Expected(c)) << ExchangeStatusText(r.status);
    }
    EXPECT_LT(r.seconds, kLimit + LineSeconds(c) + kMargin) << "the exchange outlived its limit";
    EXPECT_LE(r.answer.size(), length) << "never more than the answer is kept";
    if (r.ok()) {
        EXPECT_EQ(r.answer.size(), length);
    } else {
        EXPECT_NE(r.missing(), 0);
    }
    EXPECT_LT(cpu, 0.05) << "the wait must not keep a core busy";
    if (LateTail(c.fault) && r.ok()) {
        // The frame was taken at its count; its rest, late behind it, makes it suspect.
        Serve(0.3);
        EXPECT_EQ(RunExchange(session, c.order, kLimit).strayBefore, 2)
            << "the next request finds the stray bytes";
    }
    Serve(0.1);
    EXPECT_EQ(losses, LosesLine(c) ? 1 : 0) << "a lost line is reported once";

    // Idle afterwards: a dead or babbling line costs nothing.
    const double idle0 = ThreadCpuSeconds();
    Serve(0.3);
    EXPECT_LT(ThreadCpuSeconds() - idle0, 0.015);

    // What a trickling or late sensor still sends after the exchange gave up is not the next answer.
    Serve(StillSendingSeconds(c.fault, kLimit));
    server.setFaults(FaultPlan{});
    if (PlanFor(c.fault, {c.order, length, kLimit, 0}).closeAfter > 0) {
        if (c.line == Line::Pty) {
            server.hangUp();
            std::string error;
            ASSERT_TRUE(server.replug(error)) << error;
        }
        open();
    }
    const ExchangeResult again = RunExchange(session, c.order, kLimit);
    EXPECT_TRUE(again.ok()) << "the exchange works again once the fault is healed: "
                            << ExchangeStatusText(again.status);
}

std::vector<SessionCase> AllCases() {
    std::vector<SessionCase> cases;
    for (Line l : {Line::Tcp, Line::Pty})
        for (uint16_t order : {ORDER_VERSION, ORDER_READ_RAM, ORDER_DATA, ORDER_GET_CF})
            for (Fault f : AllFaults())
                cases.push_back({l, order, f});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Matrix, SessionFaultMatrix, ::testing::ValuesIn(AllCases()), CaseName);

} // namespace
