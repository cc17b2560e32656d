// SPDX-License-Identifier: Apache-2.0
// Sixty-four sessions in one event loop against one many-sensor simulator: each sensor is its own
// (a parameter image written to one is read back from it alone), and all of them poll at once
// without a failed frame.
#include "link/sensorpoller.h"
#include "sessiontestsupport.h"
#include "sim/simchildprocess.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace hue3::test;

constexpr int kSensors = 64;

TEST(SessionFleetTest, sixtyFourSessionsEachReachTheirOwnSensorAndPollAtOnce) {
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0", "--count", QString::number(kSensors)}));
    ASSERT_EQ(sim.ports.size(), static_cast<std::size_t>(kSensors));

    std::vector<std::unique_ptr<SensorSession>> sessions;
    for (int port : sim.ports) {
        sessions.push_back(std::make_unique<SensorSession>());
        ASSERT_EQ(OpenSession(*sessions.back(), TcpAddress(static_cast<uint16_t>(port))), 0);
    }
    // Sensor k gets POWER 100 + k, all writes under way at once.
    int written = 0;
    std::vector<std::array<uint16_t, kImageWords>> images(kSensors);
    std::vector<std::array<unsigned char, kFrameBytes>> frames(kSensors);
    for (int k = 0; k < kSensors; ++k) {
        images[k].fill(0);
        images[k][0] = static_cast<uint16_t>(100 + k);
        WriteImage(*sessions[k], ImageWrite{frames[k].data(), images[k].data(), false, {}},
                   [&written](const ExchangeResult& last, int) {
                       EXPECT_TRUE(last.ok());
                       ++written;
                   });
    }
    ASSERT_TRUE(ServeUntil([&] { return written == kSensors; }, 10.0));
    int read = 0;
    for (int k = 0; k < kSensors; ++k)
        RequestImage(*sessions[k], false, [&read, k](const ExchangeResult& r, const ImageWords& image) {
            EXPECT_TRUE(r.ok());
            EXPECT_EQ(image[0], 100 + k) << "sensor " << k + 1;
            ++read;
        });
    ASSERT_TRUE(ServeUntil([&] { return read == kSensors; }, 10.0));

    std::vector<std::unique_ptr<SensorPoller>> pollers;
    int failures = 0;
    for (auto& s : sessions) {
        pollers.push_back(std::make_unique<SensorPoller>(*s, 50));
        QObject::connect(pollers.back().get(), &SensorPoller::failed, [&failures] { ++failures; });
        pollers.back()->start();
    }
    Serve(2.0);
    EXPECT_EQ(failures, 0);
    for (int k = 0; k < kSensors; ++k)
        EXPECT_GE(pollers[k]->frames(), 30u) << "sensor " << k + 1 << " kept its pace";
}

} // namespace
