// SPDX-License-Identifier: Apache-2.0
// The bridge as a Sparkplug B edge node, read by Eclipse Tahu's npm decoder: births with their
// datatypes and aliases, data that only aliases, seq over the node's messages, the node's death as
// its will, a rebirth on command, a lost sensor's death and its birth when it is back, parameter
// writes by device command. The real executable, simulated sensors and mosquitto.
#include "bridgetestsupport.h"
#include "link/parameterfile.h"
#include "link/sensorwords.h"
#include "plantwritesupport.h"
#include "sim/simchildprocess.h"
#include "sim/simserver.h"
#include "sim/simulatedsensor.h"
#include "sparkplugtool.h"
#include "tests/ctl/ctltestsupport.h"

#include <gtest/gtest.h>

namespace {

using namespace hue3::bridgetest;
using hue3::test::RunCtl;

// Fixture for the node's tests: a broker and a bridge of their own for each test, with helpers
// that write the bridge's configuration and send it commands. The bridge is declared after the
// broker, so it is destroyed first.
class BridgeSparkplugTest : public ::testing::Test {
protected:
    // The broker must be up before Ini() or a Subscriber is used, since both take broker.port. A
    // fatal failure here keeps the test body from running.
    void SetUp() override {
        HUE3_REQUIRE_SPARKPLUG_TOOL();
        ASSERT_TRUE(broker.start()) << "mosquitto did not start";
    }

    // [mqtt] and [sparkplug] of group "plant", node "line3", then a sensor kK per port.
    QByteArray Ini(const std::vector<int>& ports, const QByteArray& sparkplugExtra = {}) {
        // sparkplugExtra goes straight after the [sparkplug] keys and before any sensor section,
        // so its lines belong to [sparkplug]. Lines passed here need their own newline at the end.
        QByteArray ini =
            MqttSection(broker.port, "spb") + "[sparkplug]\ngroup = plant\nnode = line3\n" + sparkplugExtra;
        // Names count from 1 in the order of the ports: two ports give k1 and k2, and the tests'
        // topics rely on that. With no ports only the two general sections are written, and a test
        // can append a sensor section with keys of its own.
        for (std::size_t k = 0; k < ports.size(); ++k)
            ini += SensorSection("k" + QByteArray::number(static_cast<int>(k) + 1), ports[k]);
        return ini;
    }
    // An NCMD to the node, encoded by the npm package.
    void command(const QByteArray& json) { publish("spBv1.0/plant/NCMD/line3", SparkplugTool::encode(json)); }
    // Bytes as they are to topic; extra: mosquitto_pub's options (-r).
    void publish(const QString& topic, const QByteArray& bytes, const QStringList& extra = {}) {
        // The payload is binary, so it goes through a file and not through the command line. The
        // one file is overwritten by each call, which works because execute() returns only after
        // mosquitto_pub has ended.
        const QString file = bridge.dir() + "/command.bin";
        WriteFile(file, bytes);
        // A failed assertion leaves only this helper, not the calling test; the failure is
        // recorded and the test goes on to its next wait.
        ASSERT_EQ(QProcess::execute("mosquitto_pub",
                                    QStringList{"-p", QString::number(broker.port), "-t", topic, "-f", file} +
                                        extra),
                  0);
    }

    MosquittoBroker broker;
    BridgeProcess bridge;
};

// Collects one long run of four sensors, then checks it offline: the order and the node's birth
// first, then each device birth, then one data message.
TEST_F(BridgeSparkplugTest, birthsNameEveryMetricWithItsTypeAndDataResolvesTheirAliasesAsSeqWraps) {
    // Subscribed to everything and before the bridge starts: the node's birth must be the first
    // Sparkplug message seen, and the JSON topics are needed for comparison.
    Subscriber all(broker.port, "#");
    ASSERT_TRUE(all.waitSubscribed());
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0", "--count", "4", "--version-text", "Hue3 SPARKPLUG V6.0"}));
    ASSERT_TRUE(bridge.start(Ini(sim.ports)));
    // Past one wrap of seq.
    const auto sparkplug = [&] {
        // The subscription also brings the JSON topics, which carry no seq and must not count
        // towards the wrap.
        std::size_t n = 0;
        for (const Message& m : all.messages())
            n += m.topic.starts_with("spBv1.0/");
        return n;
    };
    // seq has 256 values, so counting from 0 the 257th message carries 0 again. Waiting for more
    // than 400 leaves a good stretch on both sides of the wrap.
    ASSERT_TRUE(WaitUntil([&] { return sparkplug() > 400; }, 30)) << bridge.log().toStdString();
    // Only Sparkplug payloads may go to the decoder. Of the JSON messages just k1's parameter sets
    // are kept, to compare with its birth.
    std::vector<Message> spb, params;
    for (const Message& m : all.messages()) {
        if (m.topic.starts_with("spBv1.0/")) spb.push_back(m);
        if (m.topic == "hue3/k1/params") params.push_back(m);
    }
    const std::vector<Decoded> s = SparkplugTool::decode(spb);
    // One decoded entry per message, so that neighbours in s are neighbours on the wire and the
    // seq checks below hold.
    ASSERT_EQ(s.size(), spb.size());
    EXPECT_TRUE(KeepsTheRules(s));

    ASSERT_EQ(s.front().topic, "spBv1.0/plant/NBIRTH/line3");
    EXPECT_EQ(s.front().metric("bdSeq")["type"].toString(), "UInt64");
    // The fallback of -1 makes a missing bdSeq fail; a plain toInteger() would turn it into the
    // expected 0.
    EXPECT_EQ(s.front().metric("bdSeq")["value"].toInteger(-1), 0);
    EXPECT_EQ(s.front().metric("Node Control/Rebirth")["type"].toString(), "Boolean");
    // Compared as a JSON value because toBool() would also give false for a metric that is
    // missing.
    EXPECT_EQ(s.front().metric("Node Control/Rebirth")["value"], QJsonValue(false));

    std::set<QString> birthsSeen;
    bool wrapped = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The wrap counts only when 255 is followed directly by 0. The test on i keeps the first
        // message from looking at one before it.
        if (i > 0 && s[i - 1].seq() == 255 && s[i].seq() == 0) wrapped = true;
        if (s[i].type() != "DBIRTH") continue;
        const Decoded& b = s[i];
        birthsSeen.insert(b.device());
        int frameFields = 0, words = 0;
        for (const QJsonValue& v : b.metrics()) {
            const QJsonObject m = v.toObject();
            const QString name = m["name"].toString();
            if (name.startsWith("Frame/")) ++frameFields;
            if (name.startsWith("Parameters/")) ++words;
            // Counted by prefix and checked for type in the same pass, so a field of another type
            // is reported by name while the totals below still show whether one is missing.
            if (name.startsWith("Frame/") || name.startsWith("Parameters/")) {
                EXPECT_EQ(m["type"].toString(), "UInt16") << name.toStdString();
            }
        }
        EXPECT_EQ(frameFields, 9);
        EXPECT_EQ(words, 202); // every word of the parameter image
        // The totals do not show which names were used, so two words of row 30 are looked up by
        // name.
        EXPECT_FALSE(b.metric("Parameters/row 30 ITO").isEmpty());
        EXPECT_FALSE(b.metric("Parameters/group of row 30").isEmpty());
        EXPECT_EQ(b.metric("State")["value"].toString(), "online");
        EXPECT_EQ(b.metric("State")["type"].toString(), "String");
        EXPECT_EQ(b.metric("Version")["value"].toString(), "Hue3 SPARKPLUG V6.0");
        // Only k1's JSON sets were collected. The fallbacks differ, -1 against -2, so that a power
        // missing on both sides does not pass as equal.
        if (b.device() == "k1") {
            ASSERT_FALSE(params.empty()) << "the JSON topics go beside";
            EXPECT_EQ(b.metric("Parameters/power")["value"].toInt(-1),
                      params.front().json()["power"].toInt(-2));
        }
    }
    EXPECT_EQ(birthsSeen, (std::set<QString>{"k1", "k2", "k3", "k4"}));
    EXPECT_TRUE(wrapped) << "seq did not run past 255 in " << s.size() << " messages";

    // Data gives aliases only, with the frame's fields in range.
    const auto data = std::find_if(s.begin(), s.end(), [](const Decoded& d) { return d.type() == "DDATA"; });
    // Must be fatal: the lines below dereference the iterator.
    ASSERT_NE(data, s.end());
    // The same nine as the Frame/ metrics counted in each birth: the first data message holds a
    // frame and no parameter words.
    EXPECT_EQ(data->metrics().size(), 9);
    for (const QJsonValue& m : data->metrics()) {
        EXPECT_FALSE(m.toObject().contains("name"));
        // A missing value reads as -1 and fails here, so this checks presence as well as the lower
        // bound.
        EXPECT_GE(m.toObject()["value"].toInt(-1), 0);
    }
}

// The subscription covers all topics, so a JSON message under whatever topic would show up.
TEST_F(BridgeSparkplugTest, withJsonOffOnlySparkplugGoesOut) {
    Subscriber all(broker.port, "#");
    ASSERT_TRUE(all.waitSubscribed());
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0"}));
    ASSERT_TRUE(bridge.start(Ini(sim.ports, "json = off\n")));
    // Waiting for data first proves that the bridge is publishing; without it the loop below could
    // pass on silence. The half second after it gives JSON messages time to arrive.
    ASSERT_TRUE(all.waitFor([](const Message& m) { return m.topic == "spBv1.0/plant/DDATA/line3/k1"; }, 15));
    Sleep(0.5);
    for (const Message& m : all.messages())
        EXPECT_TRUE(m.topic.starts_with("spBv1.0/")) << m.topic;
}

// Takes one bridge through two connections. The first ends with the broker's stop, the second with
// the bridge's kill, and each must leave a death that carries the bdSeq of its own birth.
TEST_F(BridgeSparkplugTest, aSigkilledNodesWillIsNdeathWithItsBirthsBdSeqAndTheNextConnectionCountsOn) {
    Subscriber all(broker.port, "spBv1.0/#");
    ASSERT_TRUE(all.waitSubscribed());
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0"}));
    ASSERT_TRUE(bridge.start(Ini(sim.ports)));
    ASSERT_TRUE(all.waitFor([](const Message& m) { return m.topic == "spBv1.0/plant/DDATA/line3/k1"; }, 15));
    // The broker goes and comes back: a new connection, a new will, a birth with the next bdSeq. The
    // subscriber may come back after that birth: it asks for another once it sees data again.
    broker.stop();
    // Taken while the broker is down, so a larger count later means that the subscriber is
    // connected again and the bridge is publishing. Only then is a rebirth command sure to have
    // both its receiver and its witness.
    const std::size_t before = all.messages().size();
    ASSERT_TRUE(broker.restart());
    ASSERT_TRUE(WaitUntil([&] { return all.messages().size() > before; }, 30)) << bridge.log().toStdString();
    command(R"({"timestamp":1,"metrics":[{"name":"Node Control/Rebirth","type":"Boolean","value":true}]})");
    // At least two and not exactly two: if the subscriber was back in time for the new
    // connection's own birth, the one asked for is the third.
    ASSERT_TRUE(WaitUntil([&] { return all.messages("spBv1.0/plant/NBIRTH/line3").size() >= 2; }, 10))
        << bridge.log().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return all.messages("spBv1.0/plant/DBIRTH/line3/k1").size() >= 2; }, 10));
    // Lets messages on their way arrive before the kill. SIGKILL cannot be caught, so the bridge
    // sends no disconnect and the broker publishes its will.
    Sleep(0.3);
    ::kill(static_cast<pid_t>(bridge.pid()), SIGKILL);
    // One death comes from the broker's stop and one from the kill; the count is over both
    // connections.
    ASSERT_TRUE(WaitUntil([&] { return all.messages("spBv1.0/plant/NDEATH/line3").size() >= 2; }, 15));
    std::vector<Decoded> s = SparkplugTool::decode(all.messages());
    std::vector<qint64> births, deaths;
    for (const Decoded& d : s) {
        if (d.type() == "NBIRTH") births.push_back(d.metric("bdSeq")["value"].toInteger(-1));
        if (d.type() == "NDEATH") deaths.push_back(d.metric("bdSeq")["value"].toInteger(-1));
    }
    ASSERT_GE(births.size(), 2u);
    // The last birth is used because a rebirth repeats the bdSeq of its connection. With births of
    // 0, 1 and 1 the expected value is (0 + 1) % 256 = 1, and after 255 it would be 0.
    EXPECT_EQ(births.back(), (births[0] + 1) % 256);
    // mosquitto says the wills of its clients as it stops: the first connection's, then the killed one's.
    ASSERT_EQ(deaths.size(), 2u);
    // The deaths are in order of arrival, so the first pairs with the first connection and the
    // second with the last birth. A fixed or stale bdSeq in the will would break one of the two.
    EXPECT_EQ(deaths[0], births[0]);
    EXPECT_EQ(deaths[1], births.back());
    // The subscriber's own reconnect may have missed the first data after the broker came back.
    const auto second =
        std::find_if(s.begin() + 1, s.end(), [](const Decoded& d) { return d.type() == "NBIRTH"; });
    // The search skips the first message, the birth of the first connection. The births counted
    // above guarantee that a second one is found, so the range is not empty and begins with a
    // birth.
    EXPECT_TRUE(KeepsTheRules({second, s.end()}));
}

// Goes from commands that must do nothing to ones that must work. The number of node births is the
// measure throughout: one after the start, two after the command by name, three after the command
// by alias.
TEST_F(BridgeSparkplugTest, aRebirthCommandIsAnsweredWithTheNodesBirthAndEveryDevicesAndNothingElseIs) {
    Subscriber all(broker.port, "spBv1.0/#");
    ASSERT_TRUE(all.waitSubscribed());
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0", "--count", "3"}));
    // A retained rebirth, there before the node subscribes, would act again on every connection: an
    // old command, not taken.
    const QString retained = broker.dir() + "/retained.bin";
    // Published before the bridge starts, so the broker hands it over as a retained message as
    // soon as the node subscribes to its command topic.
    WriteFile(
        retained,
        SparkplugTool::encode(
            R"({"timestamp":1,"metrics":[{"name":"Node Control/Rebirth","type":"Boolean","value":true}]})"));
    ASSERT_EQ(QProcess::execute("mosquitto_pub", {"-p", QString::number(broker.port), "-r", "-t",
                                                  "spBv1.0/plant/NCMD/line3", "-f", retained}),
              0);
    ASSERT_TRUE(bridge.start(Ini(sim.ports)));
    // Exactly one birth of k3: the start gives one, and a second would mean that the retained
    // command was acted on.
    ASSERT_TRUE(WaitUntil([&] { return all.messages("spBv1.0/plant/DBIRTH/line3/k3").size() == 1; }, 15));
    EXPECT_TRUE(WaitUntil([&] { return bridge.log().contains("a retained command, ignored"); }, 5))
        << bridge.log().toStdString();
    // A rebirth of false, a metric the node does not have and bytes that are no payload change nothing.
    command(R"({"timestamp":1,"metrics":[{"name":"Node Control/Rebirth","type":"Boolean","value":false}]})");
    command(R"({"timestamp":1,"metrics":[{"name":"Node Control/Reboot","type":"Boolean","value":true}]})");
    ASSERT_EQ(QProcess::execute("mosquitto_pub", {"-p", QString::number(broker.port), "-t",
                                                  "spBv1.0/plant/NCMD/line3", "-m", "rebirth please"}),
              0);
    // That nothing happens can only be seen by waiting. The count after it covers the three
    // commands just sent and the retained one as well.
    Sleep(1);
    EXPECT_EQ(all.messages("spBv1.0/plant/NBIRTH/line3").size(), 1u);
    command(R"({"timestamp":1,"metrics":[{"name":"Node Control/Rebirth","type":"Boolean","value":true}]})");
    ASSERT_TRUE(WaitUntil([&] { return all.messages("spBv1.0/plant/NBIRTH/line3").size() == 2; }, 10))
        << bridge.log().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return all.messages("spBv1.0/plant/DBIRTH/line3/k3").size() == 2; }, 10));
    Sleep(0.3);

    const std::vector<Decoded> s = SparkplugTool::decode(all.messages());
    EXPECT_TRUE(KeepsTheRules(s));
    // Positions are kept, not the messages, because the check below depends on what directly
    // follows the second birth.
    std::vector<std::size_t> nbirths;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i].type() == "NBIRTH") nbirths.push_back(i);
    ASSERT_EQ(nbirths.size(), 2u);
    // A rebirth opens no new connection, and the will the broker holds keeps its old bdSeq, so a
    // birth that counted on would no longer match its death. The differing fallbacks keep two
    // missing values from passing as equal.
    EXPECT_EQ(s[nbirths[1]].metric("bdSeq")["value"].toInteger(-1),
              s[nbirths[0]].metric("bdSeq")["value"].toInteger(-2))
        << "the same connection, the same will";
    // Right after the node's birth, each device's, before any data.
    std::set<QString> reborn;
    // Stops at the first message that is not a device birth. If data came after the births of k1
    // and k2, the set would hold only those two and the comparison would fail.
    for (std::size_t i = nbirths[1] + 1; i < s.size() && s[i].type() == "DBIRTH"; ++i)
        reborn.insert(s[i].device());
    EXPECT_EQ(reborn, (std::set<QString>{"k1", "k2", "k3"}));
    EXPECT_TRUE(bridge.log().contains("rebirth")) << bridge.log().toStdString();

    // A host that learnt the alias from the birth may ask by alias alone.
    command(R"({"timestamp":2,"metrics":[{"alias":2,"type":"Boolean","value":true}]})");
    // The command names no metric, so this passes only if alias 2 is the one the node's birth
    // gives to the rebirth metric.
    EXPECT_TRUE(WaitUntil([&] { return all.messages("spBv1.0/plant/NBIRTH/line3").size() == 3; }, 10))
        << bridge.log().toStdString();
}

// k1 stays up throughout as the control, while k2's simulator is stopped and a new one takes its
// place.
TEST_F(BridgeSparkplugTest, aLostSensorDiesAndIsBornAgainWhenItIsBack) {
    Subscriber all(broker.port, "spBv1.0/#");
    ASSERT_TRUE(all.waitSubscribed());
    SimChildProcess steady, lost;
    ASSERT_TRUE(steady.start({"--tcp", "127.0.0.1:0"}));
    // The port is chosen beforehand, because the bridge's configuration is fixed at the start and
    // the second simulator has to come back at the same address.
    const int port = FreePort();
    ASSERT_TRUE(lost.start({"--tcp", "127.0.0.1:" + QString::number(port)}));
    ASSERT_TRUE(bridge.start(Ini({steady.ports[0], port})));
    ASSERT_TRUE(all.waitFor([](const Message& m) { return m.topic == "spBv1.0/plant/DDATA/line3/k2"; }, 15));
    lost.stop();
    ASSERT_TRUE(all.waitFor([](const Message& m) { return m.topic == "spBv1.0/plant/DDEATH/line3/k2"; }, 15))
        << bridge.log().toStdString();
    SimChildProcess back;
    ASSERT_TRUE(back.start({"--tcp", "127.0.0.1:" + QString::number(port)}));
    // The births are counted over the whole run: the first from the start, the second after the
    // return.
    ASSERT_TRUE(WaitUntil([&] { return all.messages("spBv1.0/plant/DBIRTH/line3/k2").size() == 2; }, 30))
        << bridge.log().toStdString();
    // Counted after the second birth, so that data from before the loss cannot satisfy the wait.
    const std::size_t before = all.messages("spBv1.0/plant/DDATA/line3/k2").size();
    ASSERT_TRUE(WaitUntil([&] { return all.messages("spBv1.0/plant/DDATA/line3/k2").size() > before; }, 10));

    // Decoded before the bridge is stopped: the stop gives k1 a death of its own, which would fail
    // the check that k1 stays.
    const std::vector<Decoded> s = SparkplugTool::decode(all.messages());
    EXPECT_TRUE(KeepsTheRules(s));
    for (const Decoded& d : s)
        EXPECT_FALSE(d.type() == "DDEATH" && d.device() == "k1") << "the other sensor stays";
    // A clean stop: each device's death, then the node's own (a clean disconnect leaves the will unsaid).
    EXPECT_EQ(bridge.terminate(), 0);
    ASSERT_TRUE(all.waitFor([](const Message& m) { return m.topic == "spBv1.0/plant/NDEATH/line3"; }, 10));
    // The node's death comes last, so once it has arrived k1's has too. Exactly one also shows
    // that k1 did not die earlier in the run.
    EXPECT_EQ(all.messages("spBv1.0/plant/DDEATH/line3/k1").size(), 1u);
}

// Writes of an engineering client: the changed words as data of their aliases; a new calculation
// mode renames the row words, so the sensor is born again under the new names.
TEST_F(BridgeSparkplugTest, writesThroughTheEngineeringPortAreDataOfTheChangedWordsAndANewModeANewBirth) {
    Subscriber all(broker.port, "spBv1.0/#");
    ASSERT_TRUE(all.waitSubscribed());
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0"}));
    // Chosen by the test, since both the bridge's configuration and the client's address need it.
    const int engineering = FreePort();
    ASSERT_TRUE(
        bridge.start(Ini({}) + SensorSection("k1", sim.ports[0],
                                             "engineering = " + QByteArray::number(engineering) + "\n")));
    ASSERT_TRUE(all.waitFor([](const Message& m) { return m.topic == "spBv1.0/plant/DDATA/line3/k1"; }, 15));
    const QStringList port = {"--tcp", "127.0.0.1:" + QString::number(engineering)};
    // With "-" the tool writes the parameter set to its output, where it is parsed into an image
    // to edit. The list is copied so that the shared address arguments stay as they are.
    const auto got = RunCtl(QStringList(port) << "get"
                                              << "-");
    ASSERT_EQ(got.exitCode, 0) << got.err;
    uint16_t image[parameterfile::kWords] = {};
    ASSERT_TRUE(parameterfile::Parse(got.out, image).ok);
    // The renaming check at the end needs a start in mode 0: from mode 1 the second write would
    // change nothing and no birth would follow.
    ASSERT_EQ(image[kCalcmodeWord], 0);
    // Sends the whole image as it stands at the time of the call, although only one word differs
    // from the sensor's. Picking out the changed word is left to the bridge.
    const auto send = [&] {
        const auto sent = RunCtl(QStringList(port) << "send"
                                                   << "-",
                                 QByteArray::fromStdString(parameterfile::Text(image)));
        ASSERT_EQ(sent.exitCode, 0) << sent.err;
    };
    // Always a real change: 600 becomes 601 and any other value becomes 600. Writing the old value
    // would give no data to wait for.
    image[kPowerWord] = image[kPowerWord] == 600 ? 601 : 600;
    send();
    // The first birth, from before the write, is where a host would learn the alias. It is there
    // already, as data was awaited above.
    const auto birth = SparkplugTool::decode(all.messages("spBv1.0/plant/DBIRTH/line3/k1")).front();
    const qint64 powerAlias = birth.metric("Parameters/power")["alias"].toInteger();
    // Finds the first data message with the power's alias and compares its value with the image.
    // Power is written once before this is used, so the first occurrence is the one to judge.
    const auto hasPower = [&] {
        for (const Decoded& d : SparkplugTool::decode(all.messages("spBv1.0/plant/DDATA/line3/k1")))
            for (const QJsonValue& m : d.metrics())
                if (m.toObject()["alias"].toInteger() == powerAlias)
                    return m.toObject()["value"].toInt() == image[kPowerWord];
        return false;
    };
    ASSERT_TRUE(WaitUntil(hasPower, 10)) << bridge.log().toStdString();

    image[kCalcmodeWord] = 1;
    send();
    ASSERT_TRUE(WaitUntil([&] { return all.messages("spBv1.0/plant/DBIRTH/line3/k1").size() >= 2; }, 10));
    // The newest birth, since the first one still has the names of mode 0.
    const auto reborn = SparkplugTool::decode(all.messages("spBv1.0/plant/DBIRTH/line3/k1")).back();
    EXPECT_EQ(reborn.metric("Parameters/calcmode")["value"].toInt(), 1);
    // Row 0's word goes by "s" in mode 1 and by "X" in mode 0. Checking that the old name is gone
    // shows that the names were replaced and not added to.
    EXPECT_FALSE(reborn.metric("Parameters/row 0 s").isEmpty());
    EXPECT_TRUE(reborn.metric("Parameters/row 0 X").isEmpty());
    Sleep(0.3);
    EXPECT_TRUE(KeepsTheRules(SparkplugTool::decode(all.messages())));
}

// Parameter writes by device command: a sensor in-process, so that what it received and holds can be
// read, the audit trail from its file.
class SparkplugDeviceCommandTest : public BridgeSparkplugTest {
protected:
    // The base class comes first because the subscriber needs the broker's port. That is also why
    // the subscriber is held by pointer and made here.
    void SetUp() override {
        BridgeSparkplugTest::SetUp();
        SimServerOptions o;
        o.tcp = true;
        // Port 0 lets the system pick a free one; startBridge() asks the server for the result.
        o.tcpPort = 0;
        std::string error;
        ASSERT_TRUE(server.start(o, error)) << error;
        all = std::make_unique<Subscriber>(broker.port, "#");
    }
    // access: the [access] section's lines; returns once k1's birth is out.
    void startBridge(const QByteArray& access) {
        // A test may start several bridges on one broker, and the subscriber keeps the births of
        // earlier runs. With two births seen, the wait is for a third; waiting for just any birth
        // would return at once.
        const std::size_t births = all->messages("spBv1.0/plant/DBIRTH/line3/k1").size();
        ASSERT_TRUE(
            bridge.start(Ini({server.tcpPort()}) + "[access]\n" + access + "[audit]\nfile = audit.jsonl\n"));
        ASSERT_TRUE(
            WaitUntil([&] { return all->messages("spBv1.0/plant/DBIRTH/line3/k1").size() > births; }, 15))
            << bridge.log().toStdString();
        // Drops what the bridge sent while starting, so that a test counts only what its own
        // commands cause. It must come after the birth.
        sensor.clearReceived();
    }
    void deviceCommand(const QByteArray& json) { publish(kDcmd, SparkplugTool::encode(json)); }
    // The value of alias in k1's data messages, newest first; -1 when none gave it.
    int lastData(qint64 alias) {
        const std::vector<Decoded> data =
            SparkplugTool::decode(all->messages("spBv1.0/plant/DDATA/line3/k1"));
        // Searched from the end, so that a word written more than once gives its latest value. The
        // tests poll this until the value they wrote appears.
        for (auto d = data.rbegin(); d != data.rend(); ++d)
            for (const QJsonValue& m : d->metrics())
                if (m.toObject()["alias"].toInteger() == alias) return m.toObject()["value"].toInt();
        return -1;
    }
    QString audit() const { return bridge.dir() + "/audit.jsonl"; }

    static constexpr const char* kDcmd = "spBv1.0/plant/DCMD/line3/k1";
    std::unique_ptr<Subscriber> all;
    // The order matters: the sensor takes its file path from dir and the server is built on the
    // sensor. Destruction runs the other way, so the server goes first and the directory last.
    QTemporaryDir dir;
    SimulatedSensor sensor{dir.filePath("k1.eeprom").toStdString()};
    SimServer server{sensor};
};

TEST_F(SparkplugDeviceCommandTest, writesTheSensorsRamByNameOrAliasAndTheWordsReadBackFollowAsData) {
    ASSERT_TRUE(all->waitSubscribed());
    startBridge("mqtt = write\n");
    // The aliases are taken from the newest birth, the one of the bridge now running.
    const Decoded birth = SparkplugTool::decode(all->messages("spBv1.0/plant/DBIRTH/line3/k1")).back();
    const qint64 power = birth.metric("Parameters/power")["alias"].toInteger();
    const qint64 row4x = birth.metric("Parameters/row 4 X")["alias"].toInteger();
    const uint16_t oldPower = sensor.ram()[kPowerWord];
    // Differs from the current value whatever that is: 612 gives 611, anything else gives 612.
    // Otherwise the data awaited below might not come.
    const uint16_t newPower = oldPower == 612 ? 611 : 612;
    // Read before the command, to show afterwards that the stored copy did not change.
    const uint16_t eeprom = sensor.eeprom()[kPowerWord];

    deviceCommand(R"({"timestamp":1,"metrics":[{"name":"Parameters/power","type":"UInt16","value":)" +
                  QByteArray::number(newPower) +
                  R"(},{"name":"Parameters/group of row 4","type":"UInt16","value":7}]})");
    // The data message is the sign that the write is through, so the sensor's memory is read only
    // after it.
    ASSERT_TRUE(WaitUntil([&] { return lastData(power) == newPower; }, 10)) << bridge.log().toStdString();
    EXPECT_EQ(sensor.ram()[kPowerWord], newPower);
    EXPECT_EQ(sensor.ram()[GroupWordOf(4)], 7);
    EXPECT_EQ(sensor.eeprom()[kPowerWord], eeprom) << "RAM only";
    // The result is also announced on the JSON side, as an event that names sparkplug as its
    // source.
    ASSERT_TRUE(all->waitFor(
        [](const Message& m) {
            return m.topic == "hue3/k1/event" && m.json()["by"].toString() == "sparkplug" &&
                   m.json()["result"].toString() == "ok";
        },
        5));
    std::vector<QJsonObject> lines = AuditLines(audit());
    // One line for the command, not one per word: its two metrics appear as two entries in that
    // line's changes.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["by"].toString(), "sparkplug");
    EXPECT_EQ(lines[0]["what"].toString(), "set params");
    EXPECT_EQ(lines[0]["result"].toString(), "ok");
    EXPECT_EQ(lines[0]["changes"].toArray().size(), 2);

    // A host that learnt the aliases from the birth may write by alias alone, as a long too.
    deviceCommand(R"({"timestamp":2,"metrics":[{"alias":)" + QByteArray::number(row4x) +
                  R"(,"type":"UInt64","value":1111}]})");
    ASSERT_TRUE(WaitUntil([&] { return lastData(row4x) == 1111; }, 10)) << bridge.log().toStdString();
    EXPECT_EQ(sensor.ram()[RowWordOf(4, kRowX)], 1111);
    EXPECT_EQ(AuditLines(audit()).size(), 2u);
    Sleep(0.3);
    // The subscriber hears the JSON topics too, and the decoder and the rules apply only to
    // Sparkplug messages.
    std::vector<Message> spb;
    for (const Message& m : all->messages())
        if (m.topic.starts_with("spBv1.0/")) spb.push_back(m);
    EXPECT_TRUE(KeepsTheRules(SparkplugTool::decode(spb)));
}

// Each refusal: nothing sent to the sensor, audited with its reason.
TEST_F(SparkplugDeviceCommandTest, refusalsSendNothingAndAreAudited) {
    // One refusal: the access setting it runs under, the command, and the text its audit line must
    // contain.
    struct Case {
        const char* access;
        QByteArray payload; // JSON for the npm encoder, or bytes as they are when raw
        bool raw;
        const char* error; // a part of the audited error
    };
    // Cases with the same access stand together, because each change of access costs a restart:
    // twelve cases need three bridges. The values sit just past a limit where there is one, such
    // as 1001 for a power of at most 1000.
    const Case cases[] = {
        {"", R"({"metrics":[{"name":"Parameters/power","type":"UInt16","value":600}]})", false,
         "MQTT writes are off"},
        {"mqtt = read\n", R"({"metrics":[{"name":"Parameters/power","type":"UInt16","value":600}]})", false,
         "MQTT writes are off"},
        {"mqtt = write\n", R"({"metrics":[{"name":"Parameters/power","type":"UInt16","value":1001}]})", false,
         "power: 1001 is not a whole number from 0 to 1000"},
        {"mqtt = write\n", R"({"metrics":[{"name":"Parameters/group of row 3","type":"UInt16","value":31}]})",
         false, "group of row 3: 31"},
        {"mqtt = write\n", R"({"metrics":[{"name":"Parameters/powr","type":"UInt16","value":600}]})", false,
         "unknown metric 'Parameters/powr'"},
        {"mqtt = write\n", R"({"metrics":[{"alias":999999,"type":"UInt16","value":600}]})", false,
         "unknown metric alias 999999"},
        {"mqtt = write\n", R"({"metrics":[{"name":"State","type":"String","value":"online"}]})", false,
         "'State' is not a parameter word"},
        {"mqtt = write\n", R"({"metrics":[{"name":"Frame/red","type":"UInt16","value":5}]})", false,
         "not a parameter word"},
        {"mqtt = write\n", R"({"metrics":[{"name":"Parameters/power","type":"String","value":"600"}]})",
         false, "power: not a whole number"},
        {"mqtt = write\n",
         R"({"metrics":[{"name":"Parameters/power","type":"UInt16","value":600},)"
         R"({"name":"Parameters/power","type":"UInt16","value":601}]})",
         false, "power is given twice"},
        {"mqtt = write\n", R"({"metrics":[]})", false, "nothing to change"},
        {"mqtt = write\n", QByteArray("\x0a\xff\x01", 3), true, "not a Sparkplug B payload"},
    };
    ASSERT_TRUE(all->waitSubscribed());
    // Matches no case's access, so the first pass starts a bridge.
    QByteArray access = "-";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload.toStdString());
        if (access != c.access) {
            if (bridge.running()) {
                ASSERT_EQ(bridge.terminate(), 0);
            }
            // Removed after the old bridge has ended and before the next one starts. The new trail
            // begins with no lines, which is why n goes back to 0 below.
            QFile::remove(audit());
            access = c.access;
            startBridge(access);
            n = 0;
        }
        ++n;
        publish(kDcmd, c.raw ? c.payload : SparkplugTool::encode(c.payload));
        // Exactly one new line per command. The line also tells that the command has been dealt
        // with, so the check for writes below does not come too early.
        ASSERT_TRUE(WaitUntil([&] { return static_cast<int>(AuditLines(audit()).size()) == n; }, 10))
            << bridge.log().toStdString();
        const QJsonObject line = AuditLines(audit()).back();
        EXPECT_EQ(line["by"].toString(), "sparkplug");
        EXPECT_EQ(line["result"].toString(), "refused");
        EXPECT_TRUE(line["error"].toString().contains(c.error)) << line["error"].toString().toStdString();
        // Counted since the bridge's start, so a write caused by an earlier case under the same
        // access would show here as well.
        EXPECT_EQ(WritesReceived(sensor), 0) << "sent to the sensor";
    }
}

// A command the broker kept is an old one: it would write again on every connection.
TEST_F(SparkplugDeviceCommandTest, aRetainedDeviceCommandIsIgnored) {
    ASSERT_TRUE(all->waitSubscribed());
    // Published with no bridge running: the broker keeps it and delivers it, marked as retained,
    // when the bridge subscribes. The access is then set to write, so a refusal for lack of rights
    // cannot be what stops it.
    publish(kDcmd,
            SparkplugTool::encode(R"({"metrics":[{"name":"Parameters/power","type":"UInt16","value":600}]})"),
            {"-r"});
    const uint16_t power = sensor.ram()[kPowerWord];
    startBridge("mqtt = write\n");
    EXPECT_TRUE(WaitUntil([&] { return bridge.log().contains("a retained command, ignored"); }, 5))
        << bridge.log().toStdString();
    // The log shows that the command arrived; the second after it leaves time for a write to reach
    // the sensor if one were made.
    Sleep(1);
    EXPECT_EQ(WritesReceived(sensor), 0);
    EXPECT_EQ(sensor.ram()[kPowerWord], power);
    // An ignored command is not a refused one: it leaves a line in the log but none in the audit
    // trail.
    EXPECT_TRUE(AuditLines(audit()).empty());
}

} // namespace
