// SPDX-License-Identifier: Apache-2.0
// The bridge's HTTP endpoint end to end: the real executable between simulated sensors, a real
// mosquitto and a libmodbus client; /metrics read by Prometheus's own promtool.
#include "sim/simchildprocess.h"

#include "bridgetestsupport.h"
#include "httptestsupport.h"
#include "modbustestsupport.h"

#include "bridge/httpserver.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QRegularExpression>

#include <map>

namespace {

using namespace hue3::bridgetest;

QString Url(int port, const QString& path) {
    return QString("http://127.0.0.1:%1%2").arg(port).arg(path);
}

// promtool's verdict on the text: empty when good.
QString PromtoolProblems(const QByteArray& text) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("promtool", {"check", "metrics"});
    if (!p.waitForStarted(5000)) return "promtool did not start";
    p.write(text);
    p.closeWriteChannel();
    if (!p.waitForFinished(10000)) return "promtool did not end";
    const QString out = QString::fromUtf8(p.readAll());
    return p.exitCode() == 0 && out.trimmed().isEmpty() ? QString() : out;
}

// Every sample line: "name{labels}" -> value.
std::map<QString, double> Samples(const QByteArray& text) {
    std::map<QString, double> out;
    for (const QByteArray& line : text.split('\n'))
        if (!line.isEmpty() && !line.startsWith('#')) {
            const int space = line.lastIndexOf(' ');
            out[QString::fromUtf8(line.left(space))] = line.mid(space + 1).toDouble();
        }
    return out;
}

// The value of one sample, -1 when there is none.
double Sample(int port, const QString& sample) {
    const auto all = Samples(HttpGet(Url(port, "/metrics")).body);
    const auto it = all.find(sample);
    return it == all.end() ? -1 : it->second;
}

class BridgeHttpTest : public ::testing::Test {
protected:
    // One sensor that answers ("good") and one that never does ("mute"), both of one simulator.
    void SetUp() override {
        ASSERT_TRUE(
            sim.start({"--tcp", "127.0.0.1:0", "--count", "2", "--fault-sensor", "2", "--no-answer"}));
        http = FreePort();
    }
    QByteArray Sensors() { return SensorSection("good", sim.ports[0]) + SensorSection("mute", sim.ports[1]); }

    SimChildProcess sim;
    BridgeProcess bridge;
    int http = 0;
};

// The counters as they happen: frames and good exchanges of the good sensor, failed exchanges,
// reconnects and its state for the mute one, Modbus requests by function and exception, all in a text
// promtool finds nothing wrong with.
TEST_F(BridgeHttpTest, metricsCountWhatHappenedInPrometheusText) {
    const int modbus = FreePort();
    ASSERT_TRUE(bridge.start(ModbusSection(modbus) + HttpSection(http) + Sensors()));
    ASSERT_TRUE(WaitListening(modbus)) << bridge.log().toStdString();
    Client client(modbus);
    ASSERT_TRUE(client.connect());
    Block regs{};
    ASSERT_EQ(client.read(1, regs), 0);
    ASSERT_EQ(client.read(1, regs), 0);
    EXPECT_NE(client.read(99, regs), 0);                // no such unit: an exception
    EXPECT_NE(client.read(1, regs, true, 1000, 10), 0); // past the block

    ASSERT_TRUE(WaitUntil(
        [&] { return Sample(http, R"(hue3_bridge_sensor_reconnects_total{sensor="mute"})") >= 1; }, 20))
        << bridge.log().toStdString();
    const HttpAnswer a = HttpGet(Url(http, "/metrics"));
    ASSERT_EQ(a.status, 200);
    EXPECT_TRUE(a.type.startsWith("text/plain; version=0.0.4")) << a.type.toStdString();
    EXPECT_EQ(PromtoolProblems(a.body), QString()) << a.body.toStdString();

    const auto m = Samples(a.body);
    const auto at = [&](const char* sample) {
        const auto it = m.find(sample);
        return it == m.end() ? -1.0 : it->second;
    };
    EXPECT_GT(at(R"(hue3_bridge_sensor_frames_total{sensor="good"})"), 10);
    EXPECT_GT(at(R"(hue3_bridge_sensor_exchanges_total{sensor="good",result="complete"})"),
              at(R"(hue3_bridge_sensor_frames_total{sensor="good"})")); // the version and parameter reads too
    EXPECT_EQ(at(R"(hue3_bridge_sensor_frames_total{sensor="mute"})"), 0);
    EXPECT_GE(at(R"(hue3_bridge_sensor_exchanges_total{sensor="mute",result="no answer"})"), 1);
    EXPECT_EQ(at(R"(hue3_bridge_sensor_reconnects_total{sensor="good"})"), 0);
    EXPECT_EQ(at(R"(hue3_bridge_sensor_state{sensor="good",state="online"})"), 1);
    EXPECT_EQ(at(R"(hue3_bridge_sensor_state{sensor="good",state="no answer"})"), 0);
    EXPECT_EQ(at(R"(hue3_bridge_sensor_state{sensor="mute",state="online"})"), 0);
    EXPECT_GE(at(R"(hue3_bridge_sensor_last_frame_age_seconds{sensor="good"})"), 0);
    EXPECT_LT(at(R"(hue3_bridge_sensor_last_frame_age_seconds{sensor="good"})"), 1);
    EXPECT_EQ(at(R"(hue3_bridge_sensor_last_frame_age_seconds{sensor="mute"})"), -1)
        << "a sensor without frames";
    EXPECT_EQ(at(R"(hue3_bridge_output_up{output="modbus"})"), 1);
    // Read on the server's thread, counted there.
    EXPECT_EQ(at(R"(hue3_bridge_modbus_requests_total{function="4",exception="none"})"), 2);
    double exceptions = 0;
    for (const auto& [sample, value] : m)
        if (sample.startsWith("hue3_bridge_modbus_requests_total{") && !sample.contains("exception=\"none\""))
            exceptions += value;
    EXPECT_EQ(exceptions, 2);
    // The endpoint counts its own requests, this one too, and the loop's time on them.
    const auto again = Samples(HttpGet(Url(http, "/metrics")).body);
    EXPECT_EQ(again.at("hue3_bridge_http_requests_total"), at("hue3_bridge_http_requests_total") + 1);
    EXPECT_GE(again.at("hue3_bridge_http_cpu_seconds_total"), at("hue3_bridge_http_cpu_seconds_total"));
}

// Health: 503 with every reason while the broker is away and no sensor is online; 200 once the broker
// is there and a sensor online; the MQTT output's counters then count the frames it published.
TEST_F(BridgeHttpTest, healthSays503WithTheReasonsUntilOutputsAndASensorAreUp) {
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    broker.stop();
    ASSERT_TRUE(bridge.start(MqttSection(broker.port, "h1") + HttpSection(http) +
                             SensorSection("mute", sim.ports[1])));
    ASSERT_TRUE(WaitUntil([&] { return HttpGet(Url(http, "/health")).status != 0; }, 10));
    HttpAnswer h = HttpGet(Url(http, "/health"));
    EXPECT_EQ(h.status, 503);
    EXPECT_EQ(h.json()["status"].toString(), "down");
    const QString reason = h.json()["reason"].toString();
    EXPECT_TRUE(
        reason.contains("mqtt: not connected to the broker 127.0.0.1:" + QString::number(broker.port)))
        << reason.toStdString();
    EXPECT_TRUE(reason.contains("no sensor online")) << reason.toStdString();
    EXPECT_EQ(bridge.terminate(), 0);

    ASSERT_TRUE(broker.restart());
    BridgeProcess second;
    ASSERT_TRUE(second.start(MqttSection(broker.port, "h2") + HttpSection(http) + Sensors()));
    ASSERT_TRUE(WaitUntil([&] { return HttpGet(Url(http, "/health")).status == 200; }, 10))
        << HttpGet(Url(http, "/health")).body.toStdString();
    h = HttpGet(Url(http, "/health"));
    EXPECT_EQ(h.json()["status"].toString(), "ok");
    EXPECT_EQ(h.json()["online"].toInt(), 1);
    EXPECT_EQ(h.json()["sensors"].toInt(), 2);
    EXPECT_EQ(h.json()["outputs"]["mqtt"].toString(), "up");

    ASSERT_TRUE(WaitUntil(
        [&] { return Sample(http, R"(hue3_bridge_mqtt_frames_published_total{sensor="good"})") > 5; }, 10));
    const HttpAnswer a = HttpGet(Url(http, "/metrics"));
    EXPECT_EQ(PromtoolProblems(a.body), QString()) << a.body.toStdString();
    const auto m = Samples(a.body);
    EXPECT_EQ(m.at(R"(hue3_bridge_output_up{output="mqtt"})"), 1);
    EXPECT_EQ(m.at(R"(hue3_bridge_mqtt_frames_queued{sensor="good"})"), 0);
    EXPECT_EQ(m.at(R"(hue3_bridge_mqtt_frames_dropped_total{sensor="good"})"), 0);
    EXPECT_EQ(m.at(R"(hue3_bridge_mqtt_frames_published_total{sensor="mute"})"), 0);
}

// Every sensor with its state, version, rate, last frame and the time of its parameter set; the
// page's files, and nothing else of the disk.
TEST_F(BridgeHttpTest, apiSensorsGivesEverySensorAndThePageItsOwnFilesOnly) {
    ASSERT_TRUE(bridge.start(ModbusSection(FreePort()) + HttpSection(http) + Sensors()));
    const auto sensors = [&] { return HttpGet(Url(http, "/api/sensors")).json().array(); };
    ASSERT_TRUE(WaitUntil(
        [&] {
            const QJsonArray l = sensors();
            return l.size() == 2 && l[0].toObject()["rate"].toDouble() > 5;
        },
        10))
        << bridge.log().toStdString();
    const QJsonArray list = sensors();
    const QJsonObject good = list[0].toObject();
    EXPECT_EQ(good["name"].toString(), "good");
    EXPECT_EQ(good["address"].toString(), QString("127.0.0.1:%1").arg(sim.ports[0]));
    EXPECT_EQ(good["state"].toString(), "online");
    EXPECT_EQ(good["version"].toString(), "Hue3-Voruv SIM V6.0");
    EXPECT_TRUE(QDateTime::fromString(good["since"].toString(), Qt::ISODateWithMs).isValid());
    EXPECT_TRUE(QDateTime::fromString(good["params_time"].toString(), Qt::ISODateWithMs).isValid());
    EXPECT_GT(good["rate"].toDouble(), 5);
    EXPECT_LT(good["rate"].toDouble(), 40);
    const QJsonObject frame = good["last_frame"].toObject();
    EXPECT_GT(frame["seq"].toInteger(), 0);
    EXPECT_LE(frame["seq"].toInteger(), good["frames"].toInteger());
    for (const char* key : {"red", "green", "blue", "cno", "time"})
        EXPECT_TRUE(frame.contains(key)) << key;
    const QJsonObject mute = list[1].toObject();
    EXPECT_EQ(mute["name"].toString(), "mute");
    EXPECT_NE(mute["state"].toString(), "online");
    EXPECT_TRUE(mute["version"].isNull());
    EXPECT_TRUE(mute["last_frame"].isNull());
    EXPECT_TRUE(mute["params_time"].isNull());
    EXPECT_EQ(mute["rate"].toDouble(), 0);

    const HttpAnswer page = HttpGet(Url(http, "/"));
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.type.startsWith("text/html")) << page.type.toStdString();
    EXPECT_TRUE(page.body.contains("overview.js"));
    EXPECT_EQ(HttpGet(Url(http, "/overview.js")).status, 200);
    EXPECT_EQ(HttpGet(Url(http, "/overview.css")).status, 200);
    for (const char* path :
         {"/nothing.html", "/..%2Fhttpendpoint.cpp", "/%2e%2e/httpendpoint.cpp", "/api/other"})
        EXPECT_EQ(HttpGet(Url(http, path)).status, 404) << path;
}

// Requests as a client may write them, sent as written: only GET and HEAD are answered, and nothing
// outside the page's folder (bridge/www, whose parent holds httpendpoint.cpp) is ever served, however
// its path is spelt.
TEST_F(BridgeHttpTest, requestsGetTheirStatusAndNothingOutsideThePage) {
    ASSERT_TRUE(bridge.start(ModbusSection(FreePort()) + HttpSection(http) + Sensors()));
    ASSERT_TRUE(WaitUntil([&] { return HttpGet(Url(http, "/health")).status != 0; }, 10));
    struct Case {
        const char* request;
        const char* status;
        const char* header; // one the answer must have, or nullptr
    };
    const Case cases[] = {
        {"GET /index.html HTTP/1.1", "200", "Content-Type: text/html; charset=utf-8"},
        {"GET /overview.js HTTP/1.1", "200", "Content-Type: text/javascript; charset=utf-8"},
        {"GET /overview.css HTTP/1.1", "200", "Content-Type: text/css; charset=utf-8"},
        {"GET /api/sensors HTTP/1.0", "200", "Content-Type: application/json"},
        {"HEAD /metrics HTTP/1.1", "200", "Content-Type: text/plain; version=0.0.4; charset=utf-8"},
        {"POST /health HTTP/1.1", "405", "Allow: GET, HEAD"},
        {"DELETE /api/sensors HTTP/1.1", "405", "Allow: GET, HEAD"},
        {"OPTIONS * HTTP/1.1", "405", "Allow: GET, HEAD"},
        {"GET /../httpendpoint.cpp HTTP/1.1", "404", nullptr},
        {"GET /..%2Fhttpendpoint.cpp HTTP/1.1", "404", nullptr},
        {"GET /%2e%2e/httpendpoint.cpp HTTP/1.1", "404", nullptr},
        {"GET /..%5Chttpendpoint.cpp HTTP/1.1", "404", nullptr},
        {"GET /../../../../../../etc/passwd HTTP/1.1", "404", nullptr},
        {"GET //etc/passwd HTTP/1.1", "404", nullptr},
        {"GET /%2Fetc%2Fpasswd HTTP/1.1", "404", nullptr},
        {"GET /.hidden.html HTTP/1.1", "404", nullptr},
        {"GET /nothing.html HTTP/1.1", "404", nullptr},
        {"GET /api/other HTTP/1.1", "404", nullptr},
        {"GET /health/ HTTP/1.1", "404", nullptr},
        {"GET health HTTP/1.1", "404", nullptr},
    };
    for (const Case& c : cases) {
        const QByteArray head =
            RawHttp(http, QByteArray(c.request) + "\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        EXPECT_TRUE(head.startsWith(QByteArray("HTTP/1.1 ") + c.status)) << c.request << ":\n"
                                                                         << head.toStdString();
        if (c.header) {
            EXPECT_TRUE(head.contains(c.header)) << c.request << ":\n" << head.toStdString();
        }
    }
    // A request with a body is answered without it being read, and the connection ends after.
    const QByteArray posted = RawHttp(http, "POST /api/sensors HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                            "Content-Length: 100000\r\n\r\n" +
                                                QByteArray(1000, 'x'));
    EXPECT_TRUE(posted.startsWith("HTTP/1.1 405")) << posted.toStdString();
    EXPECT_TRUE(posted.contains("Connection: close")) << posted.toStdString();
    EXPECT_TRUE(bridge.running());
}

// Clients past the limit wait in the backlog, the bridge is not busy meanwhile, and it takes them as
// the others leave; once the backlog overflowed too, the bridge still takes new clients after.
TEST_F(BridgeHttpTest, clientsPastTheLimitWaitUntilOthersLeave) {
    ASSERT_TRUE(bridge.start(ModbusSection(FreePort()) + HttpSection(http) + Sensors()));
    const QByteArray request = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // Up, and no client of ours left connected: every place is the test's.
    ASSERT_TRUE(WaitUntil([&] { return !RawHttp(http, "GET /health HTTP/1.0\r\n\r\n").isEmpty(); }, 10));
    std::vector<std::unique_ptr<QTcpSocket>> held;
    // A few at a time, each taken before the next come: a burst past the backlog would leave some
    // half open, and one of those could come after the client that is to wait.
    const auto hold = [&](unsigned n) {
        for (unsigned k = 0; k < n; ++k) {
            held.push_back(std::make_unique<QTcpSocket>());
            held.back()->connectToHost("127.0.0.1", static_cast<quint16>(http));
            if (k % 16 == 15) Sleep(0.1);
        }
    };
    hold(HttpServer::kMaxClients);
    for (const auto& h : held)
        ASSERT_TRUE(h->waitForConnected(5000));
    Sleep(0.5);
    QTcpSocket next;
    next.connectToHost("127.0.0.1", static_cast<quint16>(http));
    ASSERT_TRUE(next.waitForConnected(5000)); // into the backlog
    next.write(request);
    ASSERT_TRUE(next.waitForBytesWritten(1000));
    const double cpu = ProcessCpuSeconds(bridge.pid());
    EXPECT_FALSE(next.waitForReadyRead(1000)) << "answered past the limit";
    EXPECT_LT(ProcessCpuSeconds(bridge.pid()) - cpu, 0.2) << "busy while full";
    held.front()->abort();
    EXPECT_TRUE(next.waitForReadyRead(3000)) << "not taken once a client left";
    EXPECT_TRUE(next.readAll().startsWith("HTTP/1.1 200"));

    hold(HttpServer::kBacklog + 16); // past the limit and past the backlog
    Sleep(1);
    held.clear();
    const QByteArray head = RawHttp(http, request, 5000);
    EXPECT_TRUE(head.startsWith("HTTP/1.1 200"))
        << "no client taken after a full backlog: " << head.toStdString();
}

// With its descriptors used up, the bridge stops taking clients for a while instead of trying again
// at once (a core spinning on the readable listening socket), says why once, and takes them again
// once clients left.
TEST_F(BridgeHttpTest, noDescriptorLeftPausesTakingClientsInsteadOfSpinning) {
    bridge.openFileLimit = 40;
    ASSERT_TRUE(bridge.start(ModbusSection(FreePort()) + HttpSection(http) + Sensors()));
    ASSERT_TRUE(WaitUntil([&] { return !RawHttp(http, "GET /health HTTP/1.0\r\n\r\n").isEmpty(); }, 10));
    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    for (int k = 0; k < 50; ++k) {
        crowd.push_back(std::make_unique<QTcpSocket>());
        crowd.back()->connectToHost("127.0.0.1", static_cast<quint16>(http));
        if (k % 16 == 15) Sleep(0.1);
    }
    EXPECT_TRUE(WaitUntil(
        [&] { return bridge.log().contains("http: cannot take a client (Too many open files)"); }, 5))
        << bridge.log().toStdString();
    const double cpu = ProcessCpuSeconds(bridge.pid());
    Sleep(2);
    EXPECT_LT(ProcessCpuSeconds(bridge.pid()) - cpu, 0.3) << "busy without descriptors";
    crowd.clear();
    EXPECT_TRUE(WaitUntil(
        [&] { return RawHttp(http, "GET /health HTTP/1.0\r\n\r\n").startsWith("HTTP/1.1 200"); }, 10))
        << bridge.log().toStdString();
    EXPECT_EQ(bridge.log().count("http: cannot take a client"), 1) << bridge.log().toStdString();
    EXPECT_EQ(bridge.terminate(), 0);
}

TEST_F(BridgeHttpTest, aTakenPortEndsTheStartWithItsReason) {
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(bridge.start(ModbusSection(FreePort()) + HttpSection(taken.serverPort()) + Sensors()));
    ASSERT_TRUE(WaitUntil([&] { return !bridge.running(); }, 10));
    EXPECT_TRUE(bridge.log().contains(QString("http: cannot listen on 127.0.0.1:%1").arg(taken.serverPort())))
        << bridge.log().toStdString();
}

} // namespace
