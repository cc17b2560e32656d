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

TEST(BridgeLookupTest, aSlowLookupOfTheBrokerNameSlowsNeitherSensorsNorModbusAnswers) {
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0"}));
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    broker.stop(); // away at first: every try of the bridge begins with a 3 s lookup
    const int modbusPort = FreePort();
    BridgeProcess bridge;
    const QByteArray ini = "[mqtt]\nhost = slow-broker.test\nport = " + QByteArray::number(broker.port) +
                           "\nclient_id = l1\n[modbus]\nport = " + QByteArray::number(modbusPort) + "\n" +
                           SensorSection("a", sim.ports[0]);
    ASSERT_TRUE(
        bridge.start(ini, "bridge.ini",
                     {"LD_PRELOAD=" + QCoreApplication::applicationDirPath() + "/libhue3_slowlookup.so",
                      "HUE3_SLOW_NAME=slow-broker.test", "HUE3_SLOW_MS=3000"}));

    modbus_t* ctx = modbus_new_tcp("127.0.0.1", modbusPort);
    modbus_set_response_timeout(ctx, 5, 0);
    modbus_set_slave(ctx, 1);
    ASSERT_TRUE(WaitUntil([&] { return modbus_connect(ctx) == 0; }, 10)) << bridge.log().toStdString();
    uint16_t regs[4] = {};
    const auto counter = [&] { return static_cast<quint32>(regs[2]) << 16 | regs[3]; };
    ASSERT_TRUE(
        WaitUntil([&] { return modbus_read_input_registers(ctx, 0, 4, regs) == 4 && counter() > 3; }, 10))
        << bridge.log().toStdString();

    // 7 s: two lookups or more run meanwhile.
    const quint32 first = counter();
    QElapsedTimer clock;
    clock.start();
    qint64 slowest = 0;
    int answers = 0;
    while (clock.elapsed() < 7000) {
        QElapsedTimer one;
        one.start();
        ASSERT_EQ(modbus_read_input_registers(ctx, 0, 4, regs), 4);
        slowest = std::max(slowest, one.elapsed());
        ++answers;
        QThread::msleep(50);
    }
    const double rate = (counter() - first) * 1000.0 / static_cast<double>(clock.elapsed());
    modbus_close(ctx);
    modbus_free(ctx);
    RecordProperty("slowestAnswerMs", static_cast<int>(slowest));
    RecordProperty("framesPerSecond", std::to_string(rate));
    EXPECT_LT(slowest, 500) << "ms for one Modbus answer"; // 1 ms when nothing is in the way
    EXPECT_GT(rate, 12.0) << "frames a second";            // about 19; 6.5 with the loop stopped by lookups
    EXPECT_GT(answers, 50);

    // The slow name does lead to the broker once it is there.
    ASSERT_TRUE(broker.restart());
    Subscriber sub(broker.port, "hue3/a/frame");
    ASSERT_TRUE(sub.waitSubscribed());
    ASSERT_TRUE(sub.waitFor([](const Message&) { return true; }, 25)) << bridge.log().toStdString();
    EXPECT_EQ(bridge.terminate(), 0);
}

} // namespace
