// SPDX-License-Identifier: Apache-2.0
// Recipes from a PLC over Modbus through the real hue3-bridge: the handshake of registers 100-103
// with libmodbus's client, the set in the simulated sensor's RAM, busy and failed recipes, and every
// write that access refuses sending nothing to the sensor and being told.
#include "modbustestsupport.h"
#include "plantwritesupport.h"

#include <modbus/modbus.h>

#include <arpa/inet.h>

#include <gtest/gtest.h>

namespace {

using namespace hue3::bridgetest;

enum RecipeReg { kRequest = 100, kInForce = 101, kStatus = 102, kError = 103 };

class RecipeModbusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(broker.start());
        ASSERT_TRUE(sim.start(dir.filePath("s1.eeprom")));
        ASSERT_TRUE(QDir(dir.path()).mkdir("recipes"));
        sub = std::make_unique<Subscriber>(broker.port, "hue3/#");
        ASSERT_TRUE(sub->waitSubscribed());
    }
    // The bridge with ACCESS as its [access] section (none when empty); true once s1 is online.
    bool startBridge(const QByteArray& access) {
        modbusPort = FreePort();
        QByteArray ini = MqttSection(broker.port, "recipes") + ModbusSection(modbusPort) +
                         "[recipes]\nfolder = " + dir.filePath("recipes").toUtf8() + "\n";
        if (!access.isEmpty()) ini += "[access]\n" + access;
        ini += "[audit]\nfile = " + dir.filePath("audit.log").toUtf8() + "\n";
        ini += SensorSection("s1", sim.port, "reread = 0\n");
        if (!bridge.start(ini)) return false;
        return WaitListening(modbusPort) &&
               WaitUntil([&] { return bridge.log().contains("s1") && bridge.log().contains(": online ("); },
                         15);
    }
    // The audit trail's lines, each as JSON.
    std::vector<QJsonObject> audit() const {
        QFile f(dir.filePath("audit.log"));
        std::vector<QJsonObject> lines;
        if (!f.open(QIODevice::ReadOnly)) return lines;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty()) lines.push_back(QJsonDocument::fromJson(line).object());
        return lines;
    }
    uint16_t reg(Client& c, int address) {
        uint16_t v = 0xFFFF;
        modbus_set_slave(c.ctx(), 1);
        EXPECT_EQ(modbus_read_registers(c.ctx(), address, 1, &v), 1) << modbus_strerror(errno);
        return v;
    }
    // Writes N to 100 and polls 102 until it leaves busy: its last value.
    uint16_t switchTo(Client& c, int recipe) {
        modbus_set_slave(c.ctx(), 1);
        if (modbus_write_register(c.ctx(), kRequest, recipe) != 1) return 0xFFFF;
        uint16_t status = 1;
        WaitUntil([&] { return (status = reg(c, kStatus)) != 1; }, 15);
        return status;
    }

    QTemporaryDir dir;
    MosquittoBroker broker;
    SwappableSensor sim;
    std::unique_ptr<Subscriber> sub;
    BridgeProcess bridge;
    int modbusPort = 0;
};

// Write 100, poll 102 until 2: the recipe's set is in the sensor's RAM (not its EEPROM), 101 holds
// it, and the change is published as made by the client. A missing recipe fails with its code,
// sends nothing and leaves the last in force.
TEST_F(RecipeModbusTest, handshakeLoadsTheRecipeIntoRam) {
    const ImageWords before = sim.sensor().ram();
    const ImageWords recipe = ChangedImage(before, 5);
    SaveImage(dir.filePath("recipes/7.dat"), recipe);
    ASSERT_TRUE(startBridge("modbus = write\n")) << bridge.log().toStdString();
    Client c(modbusPort);
    ASSERT_TRUE(c.connect());
    EXPECT_EQ(reg(c, kStatus), 0);
    EXPECT_EQ(reg(c, kInForce), 0);

    modbus_set_slave(c.ctx(), 1);
    ASSERT_EQ(modbus_write_register(c.ctx(), kRequest, 7), 1) << modbus_strerror(errno);
    EXPECT_EQ(reg(c, kStatus), 1) << "busy at once after the write";
    ASSERT_TRUE(WaitUntil([&] { return reg(c, kStatus) == 2; }, 15)) << bridge.log().toStdString();
    EXPECT_EQ(reg(c, kInForce), 7);
    EXPECT_EQ(reg(c, kError), 0);
    EXPECT_EQ(reg(c, kRequest), 0);
    EXPECT_EQ(sim.sensor().ram(), recipe);
    EXPECT_EQ(sim.sensor().eeprom(), before) << "a recipe goes to RAM only";
    EXPECT_TRUE(sub->waitFor(
        [](const Message& m) {
            return m.topic == "hue3/s1/event" && m.json()["by"].toString() == "modbus 127.0.0.1" &&
                   m.json()["result"].toString() == "ok" && !m.json()["changes"].toArray().isEmpty();
        },
        5));
    ASSERT_FALSE(audit().empty());
    EXPECT_EQ(audit()[0]["what"].toString(), "recipe 7");
    EXPECT_EQ(audit()[0]["by"].toString(), "modbus 127.0.0.1");
    Subscriber late(broker.port, "hue3/s1/params"); // sees the retained set
    EXPECT_TRUE(late.waitFor(
        [&](const Message& m) { return m.retained && m.json()["power"].toInt() == recipe[kPowerWord]; }, 5));

    // One that is not there: failed, code 1, nothing sent, the last still in force.
    EXPECT_EQ(switchTo(c, 8), 3);
    EXPECT_EQ(reg(c, kError), 1);
    EXPECT_EQ(reg(c, kInForce), 7);
    EXPECT_EQ(sim.sensor().ram(), recipe);
}

// A write while the last recipe is busy gets "server device busy", and the first one still ends.
TEST_F(RecipeModbusTest, writeWhileBusyGetsServerBusy) {
    const ImageWords base = sim.sensor().ram();
    SaveImage(dir.filePath("recipes/1.dat"), ChangedImage(base, 2));
    SaveImage(dir.filePath("recipes/2.dat"), ChangedImage(base, 4));
    ASSERT_TRUE(startBridge("modbus = write\nmodbus_write_from = 127.0.0.1\n")) << bridge.log().toStdString();
    Client c(modbusPort);
    ASSERT_TRUE(c.connect());
    modbus_set_slave(c.ctx(), 1);
    ASSERT_EQ(modbus_write_register(c.ctx(), kRequest, 1), 1);
    const uint16_t two = 2;
    errno = 0;
    EXPECT_EQ(modbus_write_registers(c.ctx(), kRequest, 1, &two), -1);
    EXPECT_EQ(errno, EMBXSBUSY) << modbus_strerror(errno);
    ASSERT_TRUE(WaitUntil([&] { return reg(c, kStatus) == 2; }, 15));
    EXPECT_EQ(reg(c, kInForce), 1);
    EXPECT_EQ(sim.sensor().ram(), ChangedImage(base, 2)) << "the busy write sent nothing";
    // And function 16 takes it once the first is done.
    EXPECT_EQ(modbus_write_registers(c.ctx(), kRequest, 1, &two), 1);
    ASSERT_TRUE(WaitUntil([&] { return reg(c, kStatus) == 2; }, 15));
    EXPECT_EQ(reg(c, kInForce), 2);
    EXPECT_EQ(sim.sensor().ram(), ChangedImage(base, 4));
}

// A sensor that is not online fails at once with its code: nothing waits for it, and the unit is
// not left busy.
TEST_F(RecipeModbusTest, aSensorNotOnlineFailsAtOnce) {
    SaveImage(dir.filePath("recipes/1.dat"), ChangedImage(sim.sensor().ram(), 2));
    modbusPort = FreePort();
    const QByteArray ini = ModbusSection(modbusPort) + "[access]\nmodbus = write\n[recipes]\nfolder = " +
                           dir.filePath("recipes").toUtf8() + "\n" + SensorSection("s1", FreePort());
    ASSERT_TRUE(bridge.start(ini));
    ASSERT_TRUE(WaitListening(modbusPort)) << bridge.log().toStdString();
    Client c(modbusPort);
    ASSERT_TRUE(c.connect());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(switchTo(c, 1), 3);
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(reg(c, kError), 3);
    EXPECT_EQ(reg(c, kInForce), 0);
}

struct Refusal {
    const char* what;
    QByteArray access; // the [access] section, none when empty
    uint16_t recipe;
    int expected; // errno
    bool told;    // an event names the client
};

const Refusal kRefusals[] = {
    {"no access section", "", 1, EMBXILFUN, true},
    {"modbus = read", "modbus = read\n", 1, EMBXILFUN, true},
    {"an address not allowed", "modbus = write\nmodbus_write_from = 127.0.0.2\n", 1, EMBXILFUN, true},
    {"recipe 0", "modbus = write\n", 0, EMBXILVAL, false},
};

class RecipeRefusalTest : public RecipeModbusTest, public ::testing::WithParamInterface<Refusal> {};

// A write that cannot be taken is answered with its exception, sends nothing to the sensor and
// leaves the status idle; one that access refused is told as made by the client.
TEST_P(RecipeRefusalTest, sendsNothingToTheSensor) {
    const Refusal& r = GetParam();
    SaveImage(dir.filePath("recipes/1.dat"), ChangedImage(sim.sensor().ram(), 2));
    ASSERT_TRUE(startBridge(r.access)) << bridge.log().toStdString();
    Client c(modbusPort);
    ASSERT_TRUE(c.connect());
    sim.sensor().clearReceived();
    modbus_set_slave(c.ctx(), 1);
    errno = 0;
    EXPECT_EQ(modbus_write_register(c.ctx(), kRequest, r.recipe), -1);
    EXPECT_EQ(errno, r.expected) << modbus_strerror(errno);
    EXPECT_EQ(reg(c, kStatus), 0);
    Sleep(1.0);
    EXPECT_EQ(WritesReceived(sim.sensor()), 0);
    EXPECT_EQ(reg(c, kStatus), 0);
    if (r.told) {
        EXPECT_TRUE(sub->waitFor(
            [](const Message& m) {
                return m.topic == "hue3/s1/event" && m.json()["by"].toString() == "modbus 127.0.0.1" &&
                       m.json()["result"].toString() == "refused";
            },
            5))
            << bridge.log().toStdString();
        ASSERT_EQ(audit().size(), 1u);
        EXPECT_EQ(audit()[0]["by"].toString(), "modbus 127.0.0.1");
        EXPECT_EQ(audit()[0]["result"].toString(), "refused");
        EXPECT_EQ(audit()[0]["what"].toString(), "recipe 1");
    } else {
        EXPECT_TRUE(audit().empty()) << "a write that is no recipe changes nothing and is not audited";
    }
    EXPECT_EQ(bridge.terminate(), 0);
}

INSTANTIATE_TEST_SUITE_P(Writes, RecipeRefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) {
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// The client's own address decides: from 127.0.0.1 refused, from 127.0.0.2 (the one allowed) taken.
TEST_F(RecipeModbusTest, theClientsAddressDecides) {
    const ImageWords recipe = ChangedImage(sim.sensor().ram(), 3);
    SaveImage(dir.filePath("recipes/4.dat"), recipe);
    ASSERT_TRUE(startBridge("modbus = write\nmodbus_write_from = 127.0.0.2\n")) << bridge.log().toStdString();
    Client c(modbusPort);
    ASSERT_TRUE(c.connect());
    modbus_set_slave(c.ctx(), 1);
    EXPECT_EQ(modbus_write_register(c.ctx(), kRequest, 4), -1);
    EXPECT_EQ(errno, EMBXILFUN);

    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.2", &from.sin_addr);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(modbusPort));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    // Transaction 9, unit 1, write single register 100 = 4.
    const uint8_t request[] = {0, 9, 0, 0, 0, 6, 1, 0x06, 0, kRequest, 0, 4};
    ASSERT_EQ(::send(fd, request, sizeof request, 0), static_cast<ssize_t>(sizeof request));
    uint8_t answer[12] = {};
    ASSERT_EQ(::recv(fd, answer, sizeof answer, MSG_WAITALL), static_cast<ssize_t>(sizeof answer));
    ::close(fd);
    EXPECT_EQ(std::vector<uint8_t>(answer, answer + 12), std::vector<uint8_t>(request, request + 12));
    ASSERT_TRUE(WaitUntil([&] { return reg(c, kStatus) == 2; }, 15)) << bridge.log().toStdString();
    EXPECT_EQ(sim.sensor().ram(), recipe);
    EXPECT_TRUE(sub->waitFor(
        [](const Message& m) {
            return m.topic == "hue3/s1/event" && m.json()["by"].toString() == "modbus 127.0.0.2";
        },
        5));
}

} // namespace
