// SPDX-License-Identifier: Apache-2.0
// A broker whose name takes seconds to look up (a name server that does not answer) must cost the
// sensors and the Modbus clients nothing. The lookup is made slow by a getaddrinfo of our own put
// before the C library's (LD_PRELOAD): no root, and the machine's resolver is not touched.
#include "bridgetestsupport.h"
#include "sim/simchildprocess.h"

#include <modbus/modbus.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace hue3::bridgetest;

// The bridge with Modbus and one sensor, its broker's name looked up in LOOKUP_MS.
struct SlowLookup {
    SimChildProcess sim;
    MosquittoBroker broker;
    BridgeProcess bridge;
    modbus_t* ctx = nullptr;

    void start(int lookupMs) {
        ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0"}));
        ASSERT_TRUE(broker.start());
        broker.stop(); // away at first: every try of the bridge begins with a lookup
        const int modbusPort = FreePort();
        const QByteArray ini = "[mqtt]\nhost = slow-broker.test\nport = " + QByteArray::number(broker.port) +
                               "\nclient_id = l1\n[modbus]\nport = " + QByteArray::number(modbusPort) + "\n" +
                               SensorSection("a", sim.ports[0]);
        ASSERT_TRUE(
            bridge.start(ini, "bridge.ini",
                         {"LD_PRELOAD=" + QCoreApplication::applicationDirPath() + "/libhue3_slowlookup.so",
                          "HUE3_SLOW_NAME=slow-broker.test", "HUE3_SLOW_MS=" + QString::number(lookupMs)}));
        ctx = modbus_new_tcp("127.0.0.1", modbusPort);
        modbus_set_response_timeout(ctx, 5, 0);
        modbus_set_slave(ctx, 1);
        ASSERT_TRUE(WaitUntil([&] { return modbus_connect(ctx) == 0; }, 10)) << bridge.log().toStdString();
    }
    ~SlowLookup() {
        if (!ctx) return;
        modbus_close(ctx);
        modbus_free(ctx);
    }

    // Reads the frame counter every 50 ms for SECONDS: the slowest answer and the sensor's rate.
    void serves(double seconds) {
        uint16_t regs[4] = {};
        const auto counter = [&] { return static_cast<quint32>(regs[2]) << 16 | regs[3]; };
        ASSERT_TRUE(
            WaitUntil([&] { return modbus_read_input_registers(ctx, 0, 4, regs) == 4 && counter() > 3; }, 10))
            << bridge.log().toStdString();
        const quint32 first = counter();
        QElapsedTimer clock;
        clock.start();
        qint64 slowest = 0;
        int answers = 0;
        while (clock.elapsed() < seconds * 1000) {
            QElapsedTimer one;
            one.start();
            ASSERT_EQ(modbus_read_input_registers(ctx, 0, 4, regs), 4);
            slowest = std::max(slowest, one.elapsed());
            ++answers;
            QThread::msleep(50);
        }
        const double rate = (counter() - first) * 1000.0 / static_cast<double>(clock.elapsed());
        ::testing::Test::RecordProperty("slowestAnswerMs", static_cast<int>(slowest));
        ::testing::Test::RecordProperty("framesPerSecond", std::to_string(rate));
        EXPECT_LT(slowest, 500) << "ms for one Modbus answer"; // 1 ms when nothing is in the way
        EXPECT_GT(rate, 12.0) << "frames a second"; // about 19; 6.5 with the loop stopped by lookups
        EXPECT_GT(answers, seconds * 7);
    }
};

TEST(BridgeLookupTest, aSlowLookupOfTheBrokerNameSlowsNeitherSensorsNorModbusAnswers) {
    SlowLookup t;
    ASSERT_NO_FATAL_FAILURE(t.start(3000));
    t.serves(7.0); // two lookups or more run meanwhile

    // The slow name does lead to the broker once it is there.
    ASSERT_TRUE(t.broker.restart());
    Subscriber sub(t.broker.port, "hue3/a/frame");
    ASSERT_TRUE(sub.waitSubscribed());
    ASSERT_TRUE(sub.waitFor([](const Message&) { return true; }, 25)) << t.bridge.log().toStdString();
    EXPECT_EQ(t.bridge.terminate(), 0);
}

// A lookup that never ends (a resolver module that hangs): the bridge goes on serving, says so once,
// and a stop does not wait for it.
TEST(BridgeLookupTest, aLookupThatNeverEndsNeitherStopsTheServiceNorHoldsUpTheStop) {
    SlowLookup t;
    ASSERT_NO_FATAL_FAILURE(t.start(3600 * 1000));
    t.serves(12.0); // past the 10 s after which the bridge tells of it
    QElapsedTimer stop;
    stop.start();
    EXPECT_EQ(t.bridge.terminate(3000), 0);
    EXPECT_LT(stop.elapsed(), 2000);
    const QString log = t.bridge.log();
    EXPECT_EQ(log.count("name lookup has not ended"), 1) << log.toStdString();
}

} // namespace
