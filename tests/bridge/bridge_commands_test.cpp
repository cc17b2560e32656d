// SPDX-License-Identifier: Apache-2.0
// The plant's commands over MQTT end to end: the real hue3-bridge between a real mosquitto and the
// simulated sensor (its EEPROM in a file), requests sent with mosquitto_pub, what the sensor received
// and holds read from the simulator itself, the audit trail read from its file.
#include "bridgetestsupport.h"
#include "link/parameterfile.h"
#include "link/sensorwords.h"
#include "sim/simserver.h"
#include "sim/simulatedsensor.h"
#include "tests/ctl/ctltestsupport.h"

#include <QJsonArray>

#include <mqtt_protocol.h>

#include <gtest/gtest.h>

namespace {

using namespace hue3::bridgetest;

// The frames of the orders that change the sensor (the set, a teach row, the store).
int Writes(const SimulatedSensor& sensor) {
    int n = 0;
    for (const ReceivedFrame& f : sensor.received())
        n += f.order == ORDER_PARA || f.order == ORDER_ROW || f.order == ORDER_STORE;
    return n;
}

// mosquitto_pub, the real client; extra: its options (-V mqttv5 -D ..., -r).
bool Publish(int port, const QString& topic, const QByteArray& payload, const QStringList& extra = {}) {
    QProcess p;
    p.start("mosquitto_pub", QStringList{"-p", QString::number(port), "-q", "1", "-t", topic, "-m",
                                         QString::fromUtf8(payload)} +
                                 extra);
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(broker.start()) << "mosquitto did not start";
        SimServerOptions o;
        o.tcp = true;
        o.tcpPort = 0;
        std::string error;
        ASSERT_TRUE(server.start(o, error)) << error;
        sub = std::make_unique<Subscriber>(broker.port, "hue3/#");
        ASSERT_TRUE(sub->waitSubscribed());
        QDir(bridge.dir()).mkdir("recipes");
    }
    void TearDown() override {
        if (bridge.running()) {
            EXPECT_EQ(bridge.terminate(), 0) << bridge.log().toStdString();
        }
        server.stop();
    }
    // access: the [access] section's lines.
    void startBridge(const QByteArray& access, int sensorPort = 0) {
        const QByteArray ini = MqttSection(broker.port, "cmd", "protocol = 5\n") + "[access]\n" + access +
                               "[recipes]\nfolder = recipes\n[audit]\nfile = audit.jsonl\n" +
                               SensorSection("s1", sensorPort ? sensorPort : server.tcpPort());
        const std::size_t before = sub->messages("hue3/s1/params").size();
        ASSERT_TRUE(bridge.start(ini));
        if (sensorPort) return;
        // This bridge's set (it subscribed to the commands before it published it).
        ASSERT_TRUE(WaitUntil([&] { return sub->messages("hue3/s1/params").size() > before; }, 10))
            << bridge.log().toStdString();
        sensor.clearReceived();
    }
    // Sends a request and waits for its result (by id).
    QJsonObject request(const QString& topic, const QByteArray& payload, const QString& id,
                        const QStringList& extra = {}) {
        EXPECT_TRUE(Publish(broker.port, topic, payload, extra));
        QJsonObject out;
        EXPECT_TRUE(sub->waitFor(
            [&](const Message& m) {
                if (m.topic != "hue3/s1/result" || m.json()["id"].toString() != id) return false;
                out = m.json();
                return true;
            },
            15))
            << id.toStdString() << "\n"
            << bridge.log().toStdString();
        return out;
    }
    QString audit() const { return bridge.dir() + "/audit.jsonl"; }

    MosquittoBroker broker;
    QTemporaryDir dir;
    SimulatedSensor sensor{dir.filePath("s1.eeprom").toStdString()};
    SimServer server{sensor};
    std::unique_ptr<Subscriber> sub;
    BridgeProcess bridge;
};

TEST_F(CommandsTest, setParamsReachesTheSensorIsAnsweredRepublishedEventedAndAudited) {
    startBridge("mqtt = write\nstore = yes\n");
    const uint16_t oldPower = sensor.ram()[kPowerWord];
    const QJsonObject r = request(
        "hue3/s1/set/params",
        R"({"id":"p1","client":"plc3","power":612,"rows":[{"row":4,"x":1111,"cto":22,"group":7}]})", "p1");
    EXPECT_TRUE(r["ok"].toBool()) << r["error"].toString().toStdString();
    EXPECT_TRUE(r["error"].isNull());
    const ImageWords ram = sensor.ram();
    EXPECT_EQ(ram[kPowerWord], 612);
    EXPECT_EQ(ram[RowWordOf(4, kRowX)], 1111);
    EXPECT_EQ(ram[RowWordOf(4, kRowCto)], 22);
    EXPECT_EQ(ram[GroupWordOf(4)], 7);
    EXPECT_NE(sensor.eeprom()[kPowerWord], 612) << "RAM only unless asked to store";
    const QJsonArray changes = r["changes"].toArray();
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes[0].toObject()["name"].toString(), "power");
    EXPECT_EQ(changes[0].toObject()["old"].toInt(), oldPower);
    EXPECT_EQ(changes[0].toObject()["new"].toInt(), 612);

    EXPECT_TRUE(sub->waitFor(
        [](const Message& m) { return m.topic == "hue3/s1/params" && m.json()["power"].toInt() == 612; }, 5))
        << "the set read back republished";
    EXPECT_TRUE(sub->waitFor(
        [](const Message& m) {
            return m.topic == "hue3/s1/event" && m.json()["by"].toString() == "mqtt plc3" &&
                   m.json()["result"].toString() == "ok" && m.json()["type"].toString() == "set params";
        },
        5));
    for (const Message& m : sub->messages("hue3/s1/result"))
        EXPECT_FALSE(m.retained);
    const std::vector<QJsonObject> lines = AuditLines(audit());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["sensor"].toString(), "s1");
    EXPECT_EQ(lines[0]["by"].toString(), "mqtt plc3");
    EXPECT_EQ(lines[0]["result"].toString(), "ok");
    EXPECT_EQ(lines[0]["changes"].toArray().size(), changes.size());

    // Stored: the EEPROM (and so its file) holds it too.
    const QJsonObject s = request("hue3/s1/set/params", R"({"id":"p2","power":613,"store":true})", "p2");
    EXPECT_TRUE(s["ok"].toBool()) << s["error"].toString().toStdString();
    EXPECT_EQ(sensor.eeprom()[kPowerWord], 613);
    EXPECT_EQ(sensor.eeprom(), sensor.ram());
    EXPECT_EQ(AuditLines(audit()).size(), 2u);
}

TEST_F(CommandsTest, recipeGoesToRamFromItsFile) {
    startBridge("mqtt = write\n");
    ImageWords recipe = sensor.ram();
    recipe[kPowerWord] = 777;
    recipe[RowWordOf(30, kRowY)] = 2345;
    std::uint16_t words[parameterfile::kWords];
    std::copy(recipe.begin(), recipe.end(), words);
    ASSERT_TRUE(parameterfile::Save((bridge.dir() + "/recipes/12.dat").toStdString(), words).ok);
    const QJsonObject r = request("hue3/s1/set/recipe", R"({"id":"r12","recipe":12})", "r12");
    EXPECT_TRUE(r["ok"].toBool()) << r["error"].toString().toStdString();
    EXPECT_EQ(sensor.ram(), recipe);
    const std::vector<QJsonObject> lines = AuditLines(audit());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["what"].toString(), "recipe 12");
}

// Each refusal: answered with its error, nothing sent to the sensor, audited.
TEST_F(CommandsTest, refusalsSendNothingAndAreAnsweredAndAudited) {
    struct Case {
        const char* access;
        const char* topic;
        const char* payload;
        const char* error; // a part of the error
    };
    const Case cases[] = {
        {"", "set/params", R"({"power":600})", "MQTT writes are off"},
        {"", "set/recipe", R"({"recipe":1})", "MQTT writes are off"},
        {"mqtt = write\n", "set/params", R"({"power":600,"store":true})", "storing in the EEPROM is off"},
        {"mqtt = write\n", "set/recipe", R"({"recipe":1,"store":true})", "storing in the EEPROM is off"},
        {"mqtt = write\n", "set/params", R"({"powr":600})", "unknown name 'powr'"},
        {"mqtt = write\n", "set/params", R"({"power":1001})",
         "power: 1001 is not a whole number from 0 to 1000"},
        {"mqtt = write\n", "set/params", R"({"calcmode":2})", "calcmode: 2"},
        {"mqtt = write\n", "set/params", R"({"power":"600"})", "power: \"600\""},
        {"mqtt = write\n", "set/params", R"({"rows":[{"row":31,"x":5}]})", "row: 31"},
        {"mqtt = write\n", "set/params", R"({"rows":[{"row":3,"x":5,"s":6}]})", "given twice"},
        {"mqtt = write\n", "set/params", R"({"rows":[{"row":3,"group":31}]})", "row 3 group: 31"},
        {"mqtt = write\n", "set/params", R"({"rows":[{"row":3,"colour":1}]})",
         "row 3: unknown name 'colour'"},
        {"mqtt = write\n", "set/params", R"({"power":600,)", "bad JSON"},
        {"mqtt = write\n", "set/params", R"([600])", "bad JSON: not a JSON object"},
        {"mqtt = write\n", "set/params", R"({})", "nothing to change"},
        {"mqtt = write\n", "set/recipe", R"({"recipe":5})", "recipe 5: no file"},
        {"mqtt = write\n", "set/recipe", R"({"recipe":6})", "recipe 6:"}, // a bad file
        {"mqtt = write\n", "set/recipe", R"({"recipe":0})", "recipe must be a whole number from 1"},
    };
    QByteArray access = "-";
    int n = 0, ids = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.topic) + " " + c.payload);
        if (access != c.access) {
            if (bridge.running()) {
                ASSERT_EQ(bridge.terminate(), 0);
            }
            QFile::remove(audit());
            access = c.access;
            startBridge(access);
            WriteFile(bridge.dir() + "/recipes/6.dat", "1\r\n2\r\n");
            n = 0;
        }
        ++n;
        const QString id = "x" + QString::number(++ids);
        // The id goes in front so that even a request cut short names it (bad JSON is answered with none).
        QByteArray payload = c.payload;
        const bool object = payload.startsWith('{') && payload != "{}" && payload.endsWith('}');
        if (object) payload = "{\"id\":\"" + id.toUtf8() + "\"," + payload.mid(1);
        EXPECT_TRUE(Publish(broker.port, "hue3/s1/" + QString(c.topic), payload));
        QJsonObject r;
        ASSERT_TRUE(sub->waitFor(
            [&](const Message& m) {
                if (m.topic != "hue3/s1/result") return false;
                const QJsonObject o = m.json();
                if (object ? o["id"].toString() != id : !o["id"].isNull()) return false;
                if (!object && o["error"].toString().indexOf(c.error) < 0) return false;
                r = o;
                return true;
            },
            10))
            << bridge.log().toStdString();
        EXPECT_FALSE(r["ok"].toBool());
        EXPECT_TRUE(r["error"].toString().contains(c.error)) << r["error"].toString().toStdString();
        EXPECT_EQ(Writes(sensor), 0) << "sent to the sensor";
        const std::vector<QJsonObject> lines = AuditLines(audit());
        ASSERT_EQ(static_cast<int>(lines.size()), n);
        EXPECT_EQ(lines.back()["result"].toString(), "refused");
        EXPECT_TRUE(lines.back()["error"].toString().contains(c.error));
    }
}

// A retained request would run again on every connection of the bridge: the one the broker kept is
// refused when the bridge subscribes.
TEST_F(CommandsTest, aRetainedRequestIsNotRun) {
    ASSERT_TRUE(Publish(broker.port, "hue3/s1/set/params", R"({"id":"kept","power":600})", {"-r"}));
    startBridge("mqtt = write\n");
    QJsonObject r;
    ASSERT_TRUE(sub->waitFor(
        [&](const Message& m) {
            r = m.json();
            return m.topic == "hue3/s1/result" && r["id"].toString() == "kept";
        },
        10));
    EXPECT_FALSE(r["ok"].toBool());
    EXPECT_TRUE(r["error"].toString().contains("retained")) << r["error"].toString().toStdString();
    Sleep(1);
    EXPECT_EQ(Writes(sensor), 0);
    EXPECT_NE(sensor.ram()[kPowerWord], 600);
    Publish(broker.port, "hue3/s1/set/params", "", {"-r"}); // cleared
}

TEST_F(CommandsTest, getParamsReadsTheSetAndPublishesIt) {
    startBridge("");
    const QJsonObject r = request("hue3/s1/get/params", R"({"id":"g1"})", "g1");
    EXPECT_TRUE(r["ok"].toBool()) << r["error"].toString().toStdString();
    int reads = 0;
    for (const ReceivedFrame& f : sensor.received())
        reads += f.order == ORDER_READ_RAM;
    EXPECT_GE(reads, 1) << "read from the sensor, not from what the bridge held";
    EXPECT_GE(sub->messages("hue3/s1/params").size(), 2u);
    EXPECT_TRUE(AuditLines(audit()).empty()) << "a read changes nothing";
}

TEST_F(CommandsTest, aRequestDeliveredTwiceRunsOnce) {
    startBridge("mqtt = write\n");
    const QByteArray payload = R"({"id":"twice","power":640})";
    const QJsonObject first = request("hue3/s1/set/params", payload, "twice");
    ASSERT_TRUE(first["ok"].toBool());
    const int writes = Writes(sensor);
    ASSERT_TRUE(Publish(broker.port, "hue3/s1/set/params", payload));
    ASSERT_TRUE(WaitUntil([&] { return sub->messages("hue3/s1/result").size() == 2; }, 10));
    EXPECT_EQ(sub->messages("hue3/s1/result").back().json(), first) << "answered again with the first result";
    Sleep(1);
    EXPECT_EQ(Writes(sensor), writes) << "run once";
    EXPECT_EQ(AuditLines(audit()).size(), 1u);
}

TEST_F(CommandsTest, beyondEightWaitingABusyAnswer) {
    startBridge("mqtt = write\n");
    const int total = 10; // one runs, eight wait, the last is refused
    QStringList lines;
    for (int i = 1; i <= total; ++i)
        lines << QString(R"({"id":"b%1","power":%2})").arg(i).arg(300 + i);
    // One client, one connection: the requests come in their order, all before the first is done.
    QProcess p;
    p.start("mosquitto_pub",
            {"-p", QString::number(broker.port), "-q", "1", "-t", "hue3/s1/set/params", "-l"});
    ASSERT_TRUE(p.waitForStarted());
    p.write(lines.join('\n').toUtf8() + "\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_TRUE(WaitUntil([&] { return sub->messages("hue3/s1/result").size() == total; }, 60))
        << bridge.log().toStdString();
    for (const Message& m : sub->messages("hue3/s1/result")) {
        const QJsonObject o = m.json();
        if (o["id"].toString() == "b10") {
            EXPECT_FALSE(o["ok"].toBool());
            EXPECT_TRUE(o["error"].toString().startsWith("busy")) << o["error"].toString().toStdString();
        } else {
            EXPECT_TRUE(o["ok"].toBool())
                << o["id"].toString().toStdString() << ": " << o["error"].toString().toStdString();
        }
    }
    EXPECT_EQ(sensor.ram()[kPowerWord], 309);
}

TEST_F(CommandsTest, aSensorNotOnlineFailsAtOnceWithItsState) {
    startBridge("mqtt = write\n", FreePort());
    ASSERT_TRUE(sub->waitFor(
        [](const Message& m) {
            return m.topic == "hue3/s1/state" && m.json()["state"].toString() == "closed";
        },
        10));
    QElapsedTimer clock;
    clock.start();
    const QJsonObject r = request("hue3/s1/set/params", R"({"id":"o1","power":600})", "o1");
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(r["ok"].toBool());
    EXPECT_TRUE(r["error"].toString().contains("not online: closed")) << r["error"].toString().toStdString();
    ASSERT_EQ(AuditLines(audit()).size(), 1u);
}

// Under MQTT 5: the result on the request's response topic, with its correlation data.
TEST_F(CommandsTest, mqtt5ResponseTopicAndCorrelationData) {
    startBridge("mqtt = write\n");
    struct Got {
        std::mutex mutex;
        std::string topic;
        QByteArray payload, correlation;
    } got;
    mosquitto* m = mosquitto_new(nullptr, true, &got);
    mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_message_v5_callback_set(
        m, [](mosquitto*, void* p, const mosquitto_message* msg, const mosquitto_property* props) {
            auto* g = static_cast<Got*>(p);
            std::lock_guard lock(g->mutex);
            g->topic = msg->topic;
            g->payload = QByteArray(static_cast<const char*>(msg->payload), msg->payloadlen);
            void* data = nullptr;
            uint16_t length = 0;
            if (mosquitto_property_read_binary(props, MQTT_PROP_CORRELATION_DATA, &data, &length, false)) {
                g->correlation = QByteArray(static_cast<const char*>(data), length);
                free(data);
            }
        });
    ASSERT_EQ(mosquitto_connect(m, "127.0.0.1", broker.port, 30), MOSQ_ERR_SUCCESS);
    mosquitto_subscribe(m, nullptr, "plant/replies/7", 1);
    mosquitto_loop_start(m);
    Sleep(0.5);
    ASSERT_TRUE(Publish(broker.port, "hue3/s1/set/params", R"({"id":"v5","power":621})",
                        {"-V", "mqttv5", "-D", "publish", "response-topic", "plant/replies/7", "-D",
                         "publish", "correlation-data", "job-4711"}));
    const bool arrived = WaitUntil(
        [&] {
            std::lock_guard lock(got.mutex);
            return !got.payload.isEmpty();
        },
        15);
    mosquitto_disconnect(m);
    mosquitto_loop_stop(m, true);
    mosquitto_destroy(m);
    ASSERT_TRUE(arrived) << bridge.log().toStdString();
    EXPECT_EQ(got.topic, "plant/replies/7");
    EXPECT_EQ(got.correlation, "job-4711");
    EXPECT_TRUE(QJsonDocument::fromJson(got.payload).object()["ok"].toBool()) << got.payload.toStdString();
    EXPECT_EQ(sensor.ram()[kPowerWord], 621);
    EXPECT_TRUE(sub->messages("hue3/s1/result").empty()) << "answered once, on the response topic";
}

// An audit trail that cannot be opened stops the start; one that cannot be written later loses no
// line without a word: the line goes to the log with the reason.
TEST_F(CommandsTest, anAuditFileThatCannotBeWrittenIsNeverASilentLoss) {
    const QByteArray sensorSection = SensorSection("s1", server.tcpPort());
    ASSERT_TRUE(bridge.start(MqttSection(broker.port, "cmd") + "[audit]\nfile = /nonexistent/audit.jsonl\n" +
                             sensorSection));
    ASSERT_TRUE(WaitUntil([&] { return !bridge.running(); }, 10));
    EXPECT_TRUE(bridge.log().contains("audit file /nonexistent/audit.jsonl: No such file or directory"))
        << bridge.log().toStdString();

    BridgeProcess full;
    ASSERT_TRUE(full.start(MqttSection(broker.port, "cmd") + "[audit]\nfile = /dev/full\n" + sensorSection));
    ASSERT_TRUE(sub->waitFor([](const Message& m) { return m.topic == "hue3/s1/params"; }, 10))
        << full.log().toStdString();
    ASSERT_TRUE(Publish(broker.port, "hue3/s1/set/params", R"({"id":"f1","client":"plc3","power":600})"));
    ASSERT_TRUE(sub->waitFor([](const Message& m) { return m.topic == "hue3/s1/result"; }, 10));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return full.log().contains(
                       "audit file /dev/full: No space left on device; the line not kept: ") &&
                   full.log().contains("\"by\":\"mqtt plc3\"");
        },
        5))
        << full.log().toStdString();
    EXPECT_EQ(full.terminate(), 0);
}

// An engineering client's writes are a change like a command's: in the audit trail, with who.
TEST_F(CommandsTest, anEngineeringClientsChangeIsAudited) {
    const int port = FreePort();
    ASSERT_TRUE(bridge.start(
        MqttSection(broker.port, "cmd") + "[audit]\nfile = audit.jsonl\n" +
        SensorSection("s1", server.tcpPort(), "engineering = " + QByteArray::number(port) + "\n")));
    ASSERT_TRUE(sub->waitFor([](const Message& m) { return m.topic == "hue3/s1/params"; }, 10))
        << bridge.log().toStdString();
    ImageWords image = sensor.ram();
    image[kPowerWord] = 655;
    const auto sent = hue3::test::RunCtl({"--tcp", "127.0.0.1:" + QString::number(port), "send", "-"},
                                         QByteArray::fromStdString(hue3::test::FileText(image)));
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    ASSERT_TRUE(WaitUntil([&] { return !AuditLines(audit()).empty(); }, 10)) << bridge.log().toStdString();
    const QJsonObject line = AuditLines(audit()).front();
    EXPECT_TRUE(line["by"].toString().startsWith("engineering 127.0.0.1:"))
        << line["by"].toString().toStdString();
    EXPECT_EQ(line["what"].toString(), "params changed");
    EXPECT_EQ(line["result"].toString(), "ok");
    ASSERT_EQ(line["changes"].toArray().size(), 1);
    EXPECT_EQ(line["changes"].toArray()[0].toObject()["new"].toInt(), 655);
}

} // namespace
