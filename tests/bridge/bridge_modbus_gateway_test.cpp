// SPDX-License-Identifier: Apache-2.0
// hue3-bridge as a Modbus gateway a PLC programmer knows: it identifies itself (2B/0E, read by
// libmodbus's raw request), a unit that is not configured has no gateway path (0A), a unit whose
// sensor is gone answers 0B when told to, and the registers after the frame's hold the sensor's
// version text and the bridge's heartbeat. The real executable, simulated sensors, libmodbus.
#include "modbustestsupport.h"
#include "sim/simchildprocess.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace hue3::bridgetest;

constexpr int kVersionRegister = 14, kVersionRegisters = 23, kHeartbeat = 37;

struct Identification {
    int exception = 0; // the code of an exception answer, else 0
    int code = 0, conformity = 0, moreFollows = 0, nextObject = 0;
    std::map<int, std::string> objects;
};

// One read device identification through libmodbus's raw request and confirmation.
Identification ReadIdentification(Client& c, int unit, int code, int object) {
    const uint8_t raw[] = {static_cast<uint8_t>(unit), 0x2B, 0x0E, static_cast<uint8_t>(code),
                           static_cast<uint8_t>(object)};
    Identification id;
    if (modbus_send_raw_request(c.ctx(), raw, sizeof raw) < 0) return id;
    uint8_t rsp[MODBUS_TCP_MAX_ADU_LENGTH];
    int n = modbus_receive_confirmation(c.ctx(), rsp);
    // libmodbus 3.1 knows the length of the answers of its own functions only: it takes the MBAP
    // header and the function code of this one. The rest, by the header's length, from its socket.
    if (n < 8) return id;
    const int whole = 6 + (rsp[4] << 8 | rsp[5]);
    while (n < whole && n < static_cast<int>(sizeof rsp)) {
        pollfd p{modbus_get_socket(c.ctx()), POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) break;
        const ssize_t r = ::recv(p.fd, rsp + n, static_cast<std::size_t>(whole - n), 0);
        if (r <= 0) break;
        n += static_cast<int>(r);
    }
    EXPECT_EQ(n, whole);
    // MBAP (7 bytes with the unit), then the PDU.
    if (n < 9) return id;
    if (rsp[7] == (0x2B | 0x80)) {
        id.exception = rsp[8];
        return id;
    }
    if (n < 14 || rsp[7] != 0x2B || rsp[8] != 0x0E) return id;
    id.code = rsp[9];
    id.conformity = rsp[10];
    id.moreFollows = rsp[11];
    id.nextObject = rsp[12];
    int at = 14;
    for (int k = 0; k < rsp[13] && at + 2 <= n; ++k) {
        const int length = rsp[at + 1];
        id.objects[rsp[at]] = std::string(reinterpret_cast<const char*>(&rsp[at + 2]), length);
        at += 2 + length;
    }
    EXPECT_EQ(at, n) << "objects and the answer's length disagree";
    return id;
}

std::string TextOf(const std::vector<uint16_t>& regs) {
    std::string text;
    for (uint16_t r : regs)
        for (const char ch : {static_cast<char>(r >> 8), static_cast<char>(r & 0xFF)}) {
            if (ch == '\0') return text;
            text += ch;
        }
    return text;
}

std::vector<uint16_t> ReadRegisters(Client& c, int unit, int address, int count) {
    std::vector<uint16_t> regs(static_cast<std::size_t>(count));
    modbus_set_slave(c.ctx(), unit);
    if (modbus_read_input_registers(c.ctx(), address, count, regs.data()) != count) regs.clear();
    return regs;
}

struct Gateway {
    MosquittoBroker broker;
    SimChildProcess sim;
    BridgeProcess bridge;
    int port = 0;
    // Sensor a (unit 1) on the simulator; b (unit 5, offline = exception) and c (unit 6) on ports
    // nobody listens on.
    bool start(int deadPortB, int deadPortC) {
        if (!broker.start() || !sim.start({"--tcp", "127.0.0.1:0"})) return false;
        port = FreePort();
        return bridge.start(MqttSection(broker.port, "gw") + ModbusSection(port) +
                            SensorSection("a", sim.ports[0]) +
                            SensorSection("b", deadPortB, "unit = 5\noffline = exception\n") +
                            SensorSection("c", deadPortC, "unit = 6\n")) &&
               WaitListening(port);
    }
};

TEST(BridgeModbusGatewayTest, identifiesItselfAndEachUnitsSensorByEveryReadCode) {
    Gateway g;
    ASSERT_TRUE(g.start(FreePort(), FreePort())) << g.bridge.log().toStdString();
    Subscriber sub(g.broker.port, "hue3/a/state");
    ASSERT_TRUE(sub.waitFor([](const Message& m) { return m.json()["state"].toString() == "online"; }, 10))
        << g.bridge.log().toStdString();
    const std::string version = sub.messages().back().json()["version"].toString().toStdString();
    ASSERT_FALSE(version.empty());
    Client c(g.port);
    ASSERT_TRUE(c.connect());

    const std::map<int, std::string> basic = {
        {0x00, "Hue3 PC software developers"}, {0x01, "hue3-bridge"}, {0x02, HUE3_VERSION}};
    std::map<int, std::string> regular = basic;
    regular[0x04] = "Hue3 sensor bridge";
    regular[0x05] = "Modbus TCP gateway";
    std::map<int, std::string> extended = regular;
    extended[0x80] = version;

    struct Case {
        const char* what;
        int unit, code, object;
        std::map<int, std::string> objects;
    };
    const Case cases[] = {
        {"basic stream", 1, 1, 0, basic},
        {"regular stream", 1, 2, 0, regular},
        {"extended stream", 1, 3, 0, extended},
        {"extended stream from the product name",
         1,
         3,
         0x04,
         {{0x04, regular[0x04]}, {0x05, regular[0x05]}, {0x80, version}}},
        {"a stream from an object that is not there starts at the first", 1, 1, 0x03, basic},
        {"one object: the revision", 1, 4, 0x02, {{0x02, HUE3_VERSION}}},
        {"one object: the sensor's version", 1, 4, 0x80, {{0x80, version}}},
        // A sensor that never answered has no version yet; the unit still names the bridge.
        {"a unit whose sensor never answered", 6, 4, 0x80, {{0x80, ""}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Identification id = ReadIdentification(c, k.unit, k.code, k.object);
        EXPECT_EQ(id.exception, 0);
        EXPECT_EQ(id.code, k.code);
        EXPECT_EQ(id.conformity, 0x83); // basic, regular and extended; streams and single objects
        EXPECT_EQ(id.moreFollows, 0);
        EXPECT_EQ(id.nextObject, 0);
        EXPECT_EQ(id.objects, k.objects);
    }
    struct Refused {
        const char* what;
        int unit, code, object, exception;
    };
    const Refused refused[] = {
        {"an object that is not there", 1, 4, 0x03, 0x02},
        {"read code 5", 1, 5, 0, 0x03},
        {"read code 0", 1, 0, 0, 0x03},
        {"a unit that is not configured", 9, 1, 0, 0x0A},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(ReadIdentification(c, r.unit, r.code, r.object).exception, r.exception);
    }
    // The connection served them all.
    Block b{};
    EXPECT_EQ(c.read(1, b), 0);
    EXPECT_EQ(g.bridge.terminate(), 0);
}

// A unit that is not configured: 0A for a read of either kind. A sensor that is not online: its
// unit's registers stay readable, the state register telling; with offline = exception its unit
// answers 0B until the sensor is online, then its registers.
TEST(BridgeModbusGatewayTest, gatewayExceptionsForAMissingUnitAndAnOfflineSensor) {
    const int portB = FreePort();
    Gateway g;
    ASSERT_TRUE(g.start(portB, FreePort())) << g.bridge.log().toStdString();
    Client c(g.port);
    ASSERT_TRUE(c.connect());
    Block b{};
    ASSERT_TRUE(WaitUntil([&] { return c.read(6, b) == 0 && b[kState] == 3; }, 10))
        << "state " << b[kState] << "\n"
        << g.bridge.log().toStdString();
    for (bool holding : {false, true}) {
        SCOPED_TRACE(holding ? "holding" : "input");
        EXPECT_EQ(c.read(2, b, holding), EMBXGPATH) << modbus_strerror(errno);
        EXPECT_EQ(c.read(5, b, holding), EMBXGTAR) << modbus_strerror(errno);
        EXPECT_EQ(c.read(6, b, holding), 0);
        EXPECT_EQ(b[kState], 3); // closed: nobody listens on its port
    }
    // A register past the block is still that, offline or not.
    EXPECT_EQ(c.read(5, b, false, 30, 10), EMBXILADD);

    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:" + QString::number(portB)}));
    EXPECT_TRUE(WaitUntil([&] { return c.read(5, b) == 0; }, 35)) << g.bridge.log().toStdString();
    EXPECT_EQ(b[kState], 1);
    const QString log = g.bridge.log();
    for (const char* line : {"modbus: unit 1: sensor a (127.0.0.1:", "modbus: unit 5: sensor b (127.0.0.1:",
                             "modbus: unit 6: sensor c (127.0.0.1:"})
        EXPECT_TRUE(log.contains(line)) << line << "\n" << log.toStdString();
    EXPECT_TRUE(log.contains(QString("sensor b (127.0.0.1:%1), exception 0x0B while not online").arg(portB)))
        << log.toStdString();
    EXPECT_EQ(g.bridge.terminate(), 0);
}

// Registers 14-36 hold the version text the MQTT state names, 37 counts the seconds the bridge runs.
TEST(BridgeModbusGatewayTest, versionTextAndHeartbeatRegisters) {
    Gateway g;
    ASSERT_TRUE(g.start(FreePort(), FreePort())) << g.bridge.log().toStdString();
    Subscriber sub(g.broker.port, "hue3/a/state");
    ASSERT_TRUE(sub.waitFor([](const Message& m) { return m.json()["state"].toString() == "online"; }, 10));
    const std::string version = sub.messages().back().json()["version"].toString().toStdString();
    Client c(g.port);
    ASSERT_TRUE(c.connect());
    const std::vector<uint16_t> text = ReadRegisters(c, 1, kVersionRegister, kVersionRegisters);
    ASSERT_EQ(text.size(), static_cast<std::size_t>(kVersionRegisters));
    EXPECT_EQ(TextOf(text), version.substr(0, 2 * kVersionRegisters));
    // After the text only zeros.
    for (std::size_t i = (version.size() + 1) / 2; i < text.size(); ++i)
        EXPECT_EQ(text[i], 0) << "register " << kVersionRegister + i;
    // The whole block in one read, as a PLC would take it; a sensor that never answered has no text.
    EXPECT_EQ(ReadRegisters(c, 1, 0, 38).size(), 38u);
    EXPECT_EQ(TextOf(ReadRegisters(c, 6, kVersionRegister, kVersionRegisters)), "");

    const std::vector<uint16_t> first = ReadRegisters(c, 1, kHeartbeat, 1);
    ASSERT_EQ(first.size(), 1u);
    Sleep(3.2);
    const std::vector<uint16_t> later = ReadRegisters(c, 6, kHeartbeat, 1); // the same in every unit
    ASSERT_EQ(later.size(), 1u);
    const int beats = static_cast<uint16_t>(later[0] - first[0]);
    EXPECT_GE(beats, 3);
    EXPECT_LE(beats, 4);
    EXPECT_EQ(g.bridge.terminate(), 0);
}

} // namespace
