// SPDX-License-Identifier: Apache-2.0
// Two owners on one session against the simulated sensor: each asks again as soon as its exchange
// ends, and they take whole turns in the order asked; a line that goes away, or the owner's close,
// ends every waiting exchange once.
#include "sessiontestsupport.h"
#include "sim/simserver.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <vector>

namespace {

using namespace hue3::test;

class SessionQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        SimServerOptions options;
        options.tcp = true;
        options.tcpPort = 0;
        ASSERT_TRUE(server.start(options, error)) << error;
        // Answers slow enough that a second request sent too early would be on the line with the first.
        FaultPlan f;
        f.delayMs = 15;
        server.setFaults(f);
        QObject::connect(&session, &SensorSession::lost, [this] { ++losses; });
        ASSERT_EQ(OpenSession(session, TcpAddress(server.tcpPort())), 0);
        session.setQueueing(true);
        sensor.clearReceived();
    }

    static ExchangeRequest Request(const SensorSession& s, uint16_t order) {
        return MakeRequest(s, Frame(order).data(), static_cast<int>(ResponseLength(order)), kAnswerLimits);
    }

    SimulatedSensor sensor;
    SimServer server{sensor};
    SensorSession session;
    int losses = 0;
};

struct Turn {
    uint16_t order;
    ExchangeResult result;
    double endedAt; // when the session said the exchange ended, ms
};

TEST_F(SessionQueueTest, twoOwnersTakeWholeTurnsAndNoneIsLost) {
    constexpr int kEach = 8;
    QElapsedTimer clock;
    clock.start();
    std::vector<double> ended;
    QObject::connect(&session, &SensorSession::exchangeEnded,
                     [&] { ended.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6); });
    std::vector<Turn> turns;
    int poller = 0, client = 0; // their addresses tell the owners apart
    // Each owner asks for its next exchange from the callback of the last one, as a poller does.
    std::function<void(uint16_t, int)> ask = [&](uint16_t order, int left) {
        session.exchange(
            Request(session, order),
            [&, order, left](const ExchangeResult& r) {
                turns.push_back({order, r, ended.back()});
                if (left > 1) ask(order, left - 1);
            },
            order == ORDER_DATA ? &poller : &client);
    };
    ask(ORDER_DATA, kEach);
    ask(ORDER_VERSION, kEach);
    ASSERT_TRUE(ServeUntil([&] { return turns.size() == 2 * kEach; }, 10.0)) << turns.size();

    std::vector<uint16_t> sent;
    for (const ReceivedFrame& f : sensor.received())
        sent.push_back(f.order);
    std::vector<uint16_t> taken;
    for (std::size_t k = 0; k < turns.size(); ++k) {
        const Turn& t = turns[k];
        taken.push_back(t.order);
        EXPECT_TRUE(t.result.ok()) << k << ": " << ExchangeStatusText(t.result.status);
        EXPECT_EQ(t.result.answer.size(), static_cast<int>(ResponseLength(t.order))) << k;
        // Its request left only after the exchange before it had ended.
        if (k > 0) {
            EXPECT_GE(t.endedAt - t.result.seconds * 1000.0, turns[k - 1].endedAt) << k;
        }
        // Each asked again at once and went behind the other.
        EXPECT_EQ(t.order, k % 2 == 0 ? ORDER_DATA : ORDER_VERSION) << k;
    }
    EXPECT_EQ(sent, taken) << "what the sensor got is what the owners were answered, in order";
    EXPECT_EQ(session.queued(), 0u);
}

TEST_F(SessionQueueTest, cancellingOneOwnerLeavesTheOthersTurns) {
    int a = 0, b = 0;
    std::vector<std::pair<int, ExchangeStatus>> ends;
    for (int k = 0; k < 3; ++k) {
        session.exchange(
            Request(session, ORDER_DATA),
            [&](const ExchangeResult& r) {
                ends.push_back({1, r.status});
            },
            &a);
        session.exchange(
            Request(session, ORDER_VERSION),
            [&](const ExchangeResult& r) {
                ends.push_back({2, r.status});
            },
            &b);
    }
    session.cancel(&a); // its two waiting ones; its running one has its answer on the way
    ASSERT_TRUE(ServeUntil([&] { return ends.size() == 6; }, 5.0)) << ends.size();
    const std::vector<std::pair<int, ExchangeStatus>> expected = {
        {1, ExchangeStatus::Cancelled}, {1, ExchangeStatus::Cancelled}, {1, ExchangeStatus::Complete},
        {2, ExchangeStatus::Complete},  {2, ExchangeStatus::Complete},  {2, ExchangeStatus::Complete}};
    EXPECT_EQ(ends, expected);
    Serve(0.1);
    EXPECT_EQ(ends.size(), 6u) << "one end per exchange";
}

struct EndCase {
    const char* name;
    bool sensorHangsUp; // else the owner closes the session
    ExchangeStatus status;
    int losses;
};

class SessionQueueEndTest : public SessionQueueTest, public testing::WithParamInterface<EndCase> {};

TEST_P(SessionQueueEndTest, everyWaitingExchangeEndsOnce) {
    const EndCase& c = GetParam();
    int a = 0, b = 0;
    std::vector<ExchangeStatus> ends;
    if (c.sensorHangsUp) {
        // The sensor goes away with the first request on the line.
        FaultPlan f = server.faults();
        f.closeAtOrder = ORDER_DATA;
        f.hangUp = true;
        server.setFaults(f);
    }
    for (int k = 0; k < 3; ++k)
        for (int* owner : {&a, &b})
            session.exchange(
                Request(session, ORDER_DATA), [&](const ExchangeResult& r) { ends.push_back(r.status); },
                owner);
    EXPECT_EQ(session.queued(), 5u);
    if (!c.sensorHangsUp) session.close();
    ASSERT_TRUE(ServeUntil([&] { return ends.size() == 6; }, 5.0)) << ends.size();
    Serve(0.1);
    EXPECT_EQ(ends, std::vector<ExchangeStatus>(6, c.status));
    EXPECT_EQ(losses, c.losses);
    EXPECT_EQ(session.queued(), 0u);
    // Later ones fail at once, nothing waits on a line that is gone.
    ExchangeStatus later = ExchangeStatus::Complete;
    session.exchange(
        Request(session, ORDER_DATA), [&](const ExchangeResult& r) { later = r.status; }, &a);
    ASSERT_TRUE(ServeUntil([&] { return later != ExchangeStatus::Complete; }, 1.0));
    EXPECT_EQ(later, ExchangeStatus::NotOpen);
}

INSTANTIATE_TEST_SUITE_P(Ends, SessionQueueEndTest,
                         testing::Values(EndCase{"sensorHangsUp", true, ExchangeStatus::Closed, 1},
                                         EndCase{"ownerCloses", false, ExchangeStatus::Cancelled, 0}),
                         [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

} // namespace
