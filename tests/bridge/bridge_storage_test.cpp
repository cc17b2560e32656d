// SPDX-License-Identifier: Apache-2.0
// Data storage and change detection through the real hue3-bridge: what each storage mode does at
// connection, an engineering port's change uploaded, a replaced sensor with a blank EEPROM restored,
// and a set changed past the bridge (hue3ctl on the sensor's own port) seen at the next reread.
#include "modbustestsupport.h"
#include "plantwritesupport.h"
#include "tests/ctl/ctltestsupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace hue3::bridgetest;
using hue3::test::RunCtl;

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(broker.start());
        ASSERT_TRUE(QDir(dir.path()).mkdir("sets"));
        ASSERT_TRUE(sim.start(dir.filePath("s1.eeprom")));
        sub = std::make_unique<Subscriber>(broker.port, "hue3/#");
        ASSERT_TRUE(sub->waitSubscribed());
    }
    // The bridge with s1 given SENSORKEYS; EXTRA sections before it. True once s1 is online.
    bool startBridge(const QByteArray& sensorKeys, const QByteArray& extra = {}) {
        const QByteArray ini = MqttSection(broker.port, "storage") +
                               "[storage]\nfolder = " + dir.filePath("sets").toUtf8() + "\n" + extra +
                               SensorSection("s1", sim.port, sensorKeys);
        if (!bridge.start(ini)) return false;
        return WaitUntil([&] { return bridge.log().contains(": online ("); }, 15);
    }
    QString stored() const { return dir.filePath("sets/s1.dat"); }
    bool storedIs(const ImageWords& image) const {
        return QFileInfo::exists(stored()) && LoadImage(stored()) == image;
    }
    std::vector<QJsonObject> storageEvents() { return EventsBy(*sub, "hue3/s1/event", "storage"); }

    QTemporaryDir dir;
    MosquittoBroker broker;
    SwappableSensor sim;
    std::unique_ptr<Subscriber> sub;
    BridgeProcess bridge;
};

struct AtConnection {
    const char* mode;
    bool storedBefore; // a set that differs from the sensor's is stored
    bool storedAfter;  // the sensor's set is stored (an upload)
    bool restored;     // the stored set went to RAM and EEPROM (a download)
};

const AtConnection kAtConnection[] = {
    {"off", false, false, false},   {"off", true, false, false},       {"upload", false, true, false},
    {"upload", true, false, false}, {"download", false, false, false}, {"download", true, false, true},
    {"both", false, true, false},   {"both", true, false, true},
};

class StorageAtConnectionTest : public StorageTest, public ::testing::WithParamInterface<AtConnection> {};

// What each mode does with the set it finds at connection, with or without a stored one.
TEST_P(StorageAtConnectionTest, actsOnTheSetFoundAtConnection) {
    const AtConnection& c = GetParam();
    const ImageWords original = sim.sensor().ram();
    const ImageWords other = ChangedImage(original, 9);
    if (c.storedBefore) SaveImage(stored(), other);
    ASSERT_TRUE(startBridge("storage = " + QByteArray(c.mode) + "\nreread = 0\n"))
        << bridge.log().toStdString();
    if (c.storedAfter) {
        EXPECT_TRUE(WaitUntil([&] { return storedIs(original); }, 5)) << bridge.log().toStdString();
    } else if (c.restored) {
        EXPECT_TRUE(WaitUntil([&] { return sim.sensor().eeprom() == other; }, 10))
            << bridge.log().toStdString();
        EXPECT_EQ(sim.sensor().ram(), other);
    } else {
        Sleep(1.5);
        EXPECT_EQ(sim.sensor().ram(), original);
        EXPECT_EQ(WritesReceived(sim.sensor()), 0);
    }
    if (c.storedBefore) {
        EXPECT_TRUE(storedIs(other)) << "a stored set is never overwritten at connection";
    }
    if (!c.storedBefore && !c.storedAfter) {
        EXPECT_FALSE(QFileInfo::exists(stored()));
    }
    if (c.storedAfter || c.restored) {
        EXPECT_TRUE(WaitUntil([&] { return !storageEvents().empty(); }, 5)) << "each action is an event";
    }
    EXPECT_EQ(bridge.terminate(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, StorageAtConnectionTest, testing::ValuesIn(kAtConnection),
                         [](const testing::TestParamInfo<AtConnection>& info) {
                             return std::string(info.param.mode) +
                                    (info.param.storedBefore ? "_stored" : "_none");
                         });

// A set written through the engineering port is uploaded once it is read back.
TEST_F(StorageTest, uploadFollowsAChangeThroughTheEngineeringPort) {
    const int port = FreePort();
    ASSERT_TRUE(startBridge("storage = upload\nreread = 0\nengineering = " + QByteArray::number(port) + "\n"))
        << bridge.log().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return storedIs(sim.sensor().ram()); }, 5));
    const ImageWords changed = ChangedImage(sim.sensor().ram(), 4);
    uint16_t words[parameterfile::kWords] = {};
    std::copy(changed.begin(), changed.end(), std::begin(words));
    const auto sent = RunCtl({"--tcp", "127.0.0.1:" + QString::number(port), "send", "-"},
                             QByteArray::fromStdString(parameterfile::Text(words)));
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    EXPECT_TRUE(WaitUntil([&] { return storedIs(changed); }, 5)) << bridge.log().toStdString();
    EXPECT_EQ(sim.sensor().eeprom(), ChangedImage(changed, -4))
        << "storage never stores on the sensor's EEPROM";
}

// A sensor replaced by one with a blank EEPROM gets its predecessor's set, RAM and EEPROM, once it is
// online again; the restore is told as made by storage, with the words it put back.
TEST_F(StorageTest, downloadRestoresAReplacedSensorWithABlankEeprom) {
    ASSERT_TRUE(startBridge("storage = both\nreread = 0\n")) << bridge.log().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(stored()); }, 5));
    const ImageWords plant = ChangedImage(sim.sensor().ram(), 6);
    SaveImage(stored(), plant); // as an upload after a change would have left it
    ASSERT_TRUE(sim.replace(dir.filePath("blank.eeprom")));
    ASSERT_EQ(sim.sensor().eeprom(), SimulatedSensor::DefaultImage());
    ASSERT_TRUE(WaitUntil([&] { return sim.sensor().eeprom() == plant; }, 15)) << bridge.log().toStdString();
    EXPECT_EQ(sim.sensor().ram(), plant);
    EXPECT_TRUE(storedIs(plant));
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const QJsonObject& e : storageEvents())
                if (!e["changes"].toArray().isEmpty()) return true;
            return false;
        },
        5));
}

// hue3ctl send on the sensor's own port, past the bridge, is seen at the next reread: the retained
// set is the new one, an event names the words as changed by "outside", and the Modbus recipe in
// force is none from then on.
TEST_F(StorageTest, aSetChangedOutsideIsSeenAtTheNextReread) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("recipes"));
    const ImageWords recipe = ChangedImage(sim.sensor().ram(), 2);
    SaveImage(dir.filePath("recipes/5.dat"), recipe);
    const int modbusPort = FreePort();
    ASSERT_TRUE(startBridge("reread = 1\n", ModbusSection(modbusPort) +
                                                "[access]\nmodbus = write\n[recipes]\nfolder = " +
                                                dir.filePath("recipes").toUtf8() + "\n"))
        << bridge.log().toStdString();
    Client c(modbusPort);
    ASSERT_TRUE(c.connect());
    modbus_set_slave(c.ctx(), 1);
    ASSERT_EQ(modbus_write_register(c.ctx(), 100, 5), 1);
    uint16_t regs[4] = {};
    ASSERT_TRUE(
        WaitUntil([&] { return modbus_read_registers(c.ctx(), 100, 4, regs) == 4 && regs[2] == 2; }, 10));
    EXPECT_EQ(regs[1], 5);
    Sleep(0.3); // the recipe's own set published
    const std::size_t published = sub->messages("hue3/s1/params").size();
    Sleep(1.5); // a reread or two of the recipe's own set: nothing changed outside, nothing sent
    EXPECT_TRUE(EventsBy(*sub, "hue3/s1/event", "outside").empty());
    EXPECT_EQ(sub->messages("hue3/s1/params").size(), published) << "an unchanged set is not published again";

    const ImageWords outside = ChangedImage(recipe, 1);
    uint16_t words[parameterfile::kWords] = {};
    std::copy(outside.begin(), outside.end(), std::begin(words));
    const auto sent = RunCtl({"--tcp", "127.0.0.1:" + QString::number(sim.port), "send", "-"},
                             QByteArray::fromStdString(parameterfile::Text(words)));
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    ASSERT_TRUE(WaitUntil([&] { return !EventsBy(*sub, "hue3/s1/event", "outside").empty(); }, 5))
        << bridge.log().toStdString();
    const QJsonObject e = EventsBy(*sub, "hue3/s1/event", "outside").front();
    EXPECT_EQ(e["type"].toString(), "params changed");
    QStringList names;
    for (const QJsonValue& ch : e["changes"].toArray())
        names << ch.toObject()["name"].toString();
    EXPECT_TRUE(names.contains("power")) << names.join(", ").toStdString();
    Subscriber late(broker.port, "hue3/s1/params");
    EXPECT_TRUE(late.waitFor(
        [&](const Message& m) { return m.retained && m.json()["power"].toInt() == outside[kPowerWord]; }, 5));
    ASSERT_EQ(modbus_read_registers(c.ctx(), 100, 4, regs), 4);
    EXPECT_EQ(regs[1], 0) << "no recipe in force after a change from outside";
}

} // namespace
