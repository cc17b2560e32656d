// SPDX-License-Identifier: Apache-2.0
// Many sessions in one event loop: a sensor that trickles, hangs up or floods its line costs the
// other sessions nothing; each keeps the rate of its own line.
#include "link/sensorpoller.h"
#include "sessiontestsupport.h"
#include "sim/simserver.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <memory>

namespace {

using namespace hue3::test;

constexpr int kPauseMs = 50; // the GO pace
constexpr double kRunSeconds = 3.0;

struct BadSensor {
    const char* name;
    std::function<void(SimServer&)> misbehave;
};

class SessionIsolationTest : public ::testing::TestWithParam<BadSensor> {
protected:
    void SetUp() override {
        for (auto* server : {&goodServer, &badServer}) {
            SimServerOptions options;
            options.tcp = true;
            options.tcpPort = 0;
            std::string error;
            ASSERT_TRUE(server->start(options, error)) << error;
        }
        ASSERT_EQ(OpenSession(good, TcpAddress(goodServer.tcpPort())), 0);
        ASSERT_EQ(OpenSession(bad, TcpAddress(badServer.tcpPort())), 0);
        ASSERT_TRUE(RunExchange(bad, ORDER_VERSION).ok());
    }

    SimulatedSensor goodSensor;
    SimulatedSensor badSensor;
    SimServer goodServer{goodSensor};
    SimServer badServer{badSensor};
    SensorSession good;
    SensorSession bad;
};

TEST_P(SessionIsolationTest, theOtherSessionKeepsTheRateOfItsLine) {
    GetParam().misbehave(badServer);

    SensorPoller goodPoller(good, kPauseMs);
    SensorPoller badPoller(bad, kPauseMs);
    int goodFailures = 0;
    QObject::connect(&goodPoller, &SensorPoller::failed, [&] { ++goodFailures; });
    QElapsedTimer clock;
    std::vector<double> frameTimes;
    QObject::connect(&goodPoller, &SensorPoller::frame,
                     [&] { frameTimes.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9); });
    // The bad sensor is asked again at the same pace, as a tool that retries would.
    QObject::connect(&badPoller, &SensorPoller::failed,
                     [&] { QTimer::singleShot(kPauseMs, &badPoller, [&] { badPoller.start(); }); });
    clock.start();
    goodPoller.start();
    badPoller.start();
    Serve(kRunSeconds);
    goodPoller.stop();
    badPoller.stop();

    // A frame over loopback takes well under a millisecond: the line's limit is one frame per pause
    // and that millisecond.
    ASSERT_GE(frameTimes.size(), 10u);
    const double period =
        (frameTimes.back() - frameTimes.front()) / static_cast<double>(frameTimes.size() - 1);
    const double ratio = (kPauseMs / 1000.0 + 0.001) / period;
    std::cout << "[ rate     ] " << GetParam().name << ": " << frameTimes.size() << " frames, one per "
              << period * 1000.0 << " ms, " << ratio << " of the line's limit; the bad sensor "
              << badPoller.frames() << "\n";
    EXPECT_EQ(goodFailures, 0);
    EXPECT_GE(ratio, 0.97);
}

INSTANTIATE_TEST_SUITE_P(BadSensors, SessionIsolationTest,
                         ::testing::Values(BadSensor{"trickles",
                                                     [](SimServer& s) {
                                                         FaultPlan f;
                                                         f.trickleMs =
                                                             100; // 32 bytes would take 3.2 s, past the limit
                                                         s.setFaults(f);
                                                     }},
                                           BadSensor{"hangsUp", [](SimServer& s) { s.hangUp(); }},
                                           BadSensor{"floods",
                                                     [](SimServer& s) {
                                                         FaultPlan f;
                                                         f.unaskedBytes = 4 << 20; // after every answer
                                                         f.unaskedDelayMs = 0;
                                                         s.setFaults(f);
                                                     }}),
                         [](const ::testing::TestParamInfo<BadSensor>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
