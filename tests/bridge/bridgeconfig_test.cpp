// SPDX-License-Identifier: Apache-2.0
// The configuration file: a good file with every key, each kind of bad line refused with its line
// number and reason, and a password file that others may read refused.
#include "bridge/bridgeconfig.h"

#include <QDir>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Some keys are given and others left out, so one parse shows both: qos is read as 0 while
// keepalive falls back to 30. The three sensors cover a TCP line, a serial line and a bracketed
// IPv6 address, and each uses another publish mode.
TEST(BridgeConfigTest, goodFileGivesEveryValueAndTheDefaults) {
    const std::string text = "# plant line 3\n"
                             "[mqtt]\n"
                             "host = broker.plant\n"
                             "prefix = plant/line3\n"
                             "qos = 0\n"
                             "queue = 500\n"
                             "\n"
                             "[sensor left-1]\n"
                             "tcp = 10.0.0.5:10001\n"
                             "[sensor right_2]\n"
                             "serial = /dev/ttyUSB0\n"
                             "publish = change\n"
                             "max_interval = 2.5\n"
                             "[sensor v6]\n"
                             "tcp = [fe80::1]:10002\n"
                             "publish = rate\n"
                             "rate = 2.5\n";
    BridgeConfig c;
    std::string error;
    // The parser gets the text itself, so no bridge.ini has to exist. The name still matters: it
    // begins each error message, is the base for relative paths and ends up in the default client
    // id.
    ASSERT_TRUE(ParseBridgeConfig(text, "bridge.ini", c, error)) << error;
    EXPECT_EQ(c.mqtt.host, "broker.plant");
    EXPECT_EQ(c.mqtt.port, 1883);
    EXPECT_EQ(c.mqtt.prefix, "plant/line3");
    EXPECT_EQ(c.mqtt.qos, 0);
    EXPECT_EQ(c.mqtt.keepalive, 30);
    // The value is the protocol level MQTT puts on the wire, where 4 stands for version 3.1.1, and
    // not the text the file would use.
    EXPECT_EQ(c.mqtt.protocol, 4);
    EXPECT_EQ(c.mqtt.queue, 500);
    // One id per configuration on a host: the file's base name after the host's.
    EXPECT_EQ(c.mqtt.clientId, "hue3-bridge-" + QSysInfo::machineHostName().toStdString() + "-bridge");
    ASSERT_EQ(c.sensors.size(), 3u);
    // Sensors keep the order of their sections, which the index checks below rely on.
    EXPECT_EQ(c.sensors[0].name, "left-1");
    EXPECT_EQ(c.sensors[0].address.label(), "10.0.0.5:10001");
    EXPECT_EQ(c.sensors[0].publish, SensorConfig::Publish::Every);
    EXPECT_EQ(c.sensors[1].address.kind, SensorLine::Serial);
    EXPECT_EQ(c.sensors[1].address.device, "/dev/ttyUSB0");
    EXPECT_EQ(c.sensors[1].publish, SensorConfig::Publish::Change);
    EXPECT_DOUBLE_EQ(c.sensors[1].maxInterval, 2.5);
    // This sensor publishes every frame and never names max_interval, yet the field still holds
    // its default.
    EXPECT_DOUBLE_EQ(c.sensors[0].maxInterval, 10);
    // The brackets only part the address from the port in the file; the stored host comes without
    // them, "[fe80::1]:10002" giving "fe80::1".
    EXPECT_EQ(c.sensors[2].address.host, "fe80::1");
    EXPECT_EQ(c.sensors[2].publish, SensorConfig::Publish::Rate);
    EXPECT_DOUBLE_EQ(c.sensors[2].rate, 2.5);
}

// Data storage's folder is taken from the configuration's folder when it is relative; each sensor has
// its own storage and reread, off and 60 s unless it says otherwise.
TEST(BridgeConfigTest, storageAndRereadArePerSensor) {
    QTemporaryDir dir;
    // The folder has to be there before the parse, because a [storage] folder that does not exist
    // is an error.
    ASSERT_TRUE(QDir(dir.path()).mkdir("sets"));
    const std::string text = "[mqtt]\n[storage]\nfolder = sets\n"
                             "[sensor a]\ntcp = h:1\n"
                             "[sensor b]\ntcp = h:2\nstorage = both\nreread = 0\n"
                             "[sensor c]\ntcp = h:3\nstorage = download\nreread = 5\n";
    BridgeConfig c;
    std::string error;
    // line.ini is never written. Only its folder is used, to turn "sets" into a full path.
    ASSERT_TRUE(ParseBridgeConfig(text, dir.filePath("line.ini").toStdString(), c, error)) << error;
    EXPECT_EQ(c.storage.folder, dir.filePath("sets").toStdString());
    ASSERT_EQ(c.sensors.size(), 3u);
    EXPECT_EQ(c.sensors[0].storage, SensorConfig::Storage::Off);
    EXPECT_EQ(c.sensors[0].reread, 60);
    EXPECT_EQ(c.sensors[1].storage, SensorConfig::Storage::Both);
    // Zero is a valid reread and is kept as 0, not replaced by the default of 60; a negative
    // number is refused, as kBadCases shows.
    EXPECT_EQ(c.sensors[1].reread, 0);
    EXPECT_EQ(c.sensors[2].storage, SensorConfig::Storage::Download);
    EXPECT_EQ(c.sensors[2].reread, 5);
}

// A sensor's line by its own key (tcp = HOST:PORT, serial = DEVICE [BAUD]) or by line = and the line's
// text form.
TEST(BridgeConfigTest, aSensorsLineIsNamedByItsKindOrInFull) {
    // Each row pairs one configuration line with the address it must give. Whole SensorLine values
    // are compared, so a serial line without a rate must equal one built with the default rate.
    const struct {
        const char* key;
        SensorLine line;
    } cases[] = {
        {"tcp = 10.0.0.5:10001", SensorLine::TcpLine("10.0.0.5", 10001)},
        {"serial = /dev/ttyUSB0", SensorLine::SerialLine("/dev/ttyUSB0")},
        {"serial = /dev/ttyUSB0 9600", SensorLine::SerialLine("/dev/ttyUSB0", 9600)},
        {"line = serial /dev/ttyS1 115200", SensorLine::SerialLine("/dev/ttyS1", 115200)},
        {"line = tcp [::1]:10002", SensorLine::TcpLine("::1", 10002)},
    };
    for (const auto& c : cases) {
        BridgeConfig config;
        std::string error;
        ASSERT_TRUE(ParseBridgeConfig(std::string("[mqtt]\n[sensor a]\n") + c.key + "\n", "bridge.ini",
                                      config, error))
            << c.key << ": " << error;
        // at() throws if the parse left no sensor, where an index would read past the end.
        EXPECT_EQ(config.sensors.at(0).address, c.line) << c.key;
    }
}

// One faulty configuration and the refusal it must get. A new row needs only these four fields;
// BadConfigTest turns it into a test of its own.
struct BadCase {
    // Becomes the test's name once other characters are replaced by underscores, so it must differ
    // from the other rows even after that; googletest does not accept two tests of one name in a
    // suite.
    const char* what;
    const char* text;
    // Counted from 1 in text, blank and comment lines included.
    int line;
    // A piece of the message, not the whole, so the wording around it can change without breaking
    // the row.
    const char* reason;
};

const BadCase kBadCases[] = {
    {"port out of range", "[mqtt]\nport = 70000\n[sensor a]\ntcp = h:1\n", 2, "port must be 1-65535"},
    {"qos 2", "[mqtt]\nqos = 2\n[sensor a]\ntcp = h:1\n", 2, "qos must be 0 or 1"},
    {"protocol 3.1", "[mqtt]\nprotocol = 3.1\n[sensor a]\ntcp = h:1\n", 2, "protocol must be 3.1.1 or 5"},
    {"queue zero", "[mqtt]\nqueue = 0\n[sensor a]\ntcp = h:1\n", 2, "queue must be"},
    {"wildcard in prefix", "[mqtt]\nprefix = a/#\n[sensor a]\ntcp = h:1\n", 2, "prefix"},
    {"unknown key in mqtt", "[mqtt]\nhots = x\n[sensor a]\ntcp = h:1\n", 2, "unknown key 'hots' in [mqtt]"},
    {"unknown key in sensor", "[mqtt]\n[sensor a]\ntcp = h:1\nbaud = 9600\n", 4, "unknown key 'baud'"},
    {"unknown section", "[mqtt]\n[sensors a]\ntcp = h:1\n", 2, "unknown section [sensors a]"},
    {"bad sensor name", "[mqtt]\n[sensor a.b]\ntcp = h:1\n", 2, "only letters, digits"},
    {"no equals sign", "[mqtt]\nhost\n[sensor a]\ntcp = h:1\n", 2, "expected KEY = VALUE"},
    {"empty value", "[mqtt]\nhost =\n[sensor a]\ntcp = h:1\n", 2, "has no value"},
    {"key before any section", "host = x\n[mqtt]\n", 1, "before any section"},
    {"key given twice", "[mqtt]\nport = 1\nport = 2\n[sensor a]\ntcp = h:1\n", 3, "given twice"},
    {"section given twice", "[mqtt]\n[sensor a]\ntcp = h:1\n[sensor a]\ntcp = h:2\n", 4, "appears twice"},
    {"unclosed header", "[mqtt\n", 1, "ends with ']'"},
    {"tcp without port", "[mqtt]\n[sensor a]\ntcp = host\n", 3, "tcp must be HOST:PORT"},
    {"tcp port zero", "[mqtt]\n[sensor a]\ntcp = host:0\n", 3, "tcp must be HOST:PORT"},
    {"IPv6 without brackets", "[mqtt]\n[sensor a]\ntcp = ::1:5\n", 3, "tcp must be HOST:PORT"},
    {"tcp and serial", "[mqtt]\n[sensor a]\ntcp = h:1\nserial = /dev/ttyS0\n", 2, "exactly one of"},
    {"line and tcp", "[mqtt]\n[sensor a]\nline = tcp h:1\ntcp = h:2\n", 2, "exactly one of"},
    {"line of no kind", "[mqtt]\n[sensor a]\nline = udp h:1\n", 3, "\"udp\" is neither tcp nor serial"},
    {"serial at no rate", "[mqtt]\n[sensor a]\nserial = /dev/ttyS0 9601\n", 3, "\"9601\" is no baud rate"},
    {"neither tcp nor serial", "[mqtt]\n[sensor a]\npublish = every\n", 2, "exactly one of"},
    {"unknown publish mode", "[mqtt]\n[sensor a]\ntcp = h:1\npublish = often\n", 4, "every, change or rate"},
    {"rate mode without rate", "[mqtt]\n[sensor a]\ntcp = h:1\npublish = rate\n", 2, "needs rate = N"},
    {"rate without rate mode", "[mqtt]\n[sensor a]\ntcp = h:1\nrate = 5\n", 4, "only for publish = rate"},
    {"rate not a number", "[mqtt]\n[sensor a]\ntcp = h:1\npublish = rate\nrate = fast\n", 5, "rate must be"},
    {"max_interval without change mode", "[mqtt]\n[sensor a]\ntcp = h:1\nmax_interval = 5\n", 4,
     "only for publish = change"},
    {"max_interval of no time", "[mqtt]\n[sensor a]\ntcp = h:1\npublish = change\nmax_interval = 0\n", 5,
     "max_interval must be"},
    {"max_interval past a day", "[mqtt]\n[sensor a]\ntcp = h:1\npublish = change\nmax_interval = 90000\n", 5,
     "max_interval must be"},
    {"unknown offline answer", "[modbus]\n[sensor a]\ntcp = h:1\noffline = silence\n", 4,
     "offline must be values or exception"},
    {"password file without user", "[mqtt]\npassword_file = /nonexistent\n[sensor a]\ntcp = h:1\n", 2,
     "needs a username"},
    {"missing TLS file", "[mqtt]\ntls_ca = /nonexistent/ca.pem\n[sensor a]\ntcp = h:1\n", 2, "no such file"},
    {"no sensor", "[mqtt]\nhost = x\n", 2, "no [sensor NAME] section"},
    {"neither mqtt nor modbus", "[sensor a]\ntcp = h:1\n", 2, "no [mqtt] or [modbus] section"},
    {"unknown key in modbus", "[modbus]\nlisten_on = 1.2.3.4\n[sensor a]\ntcp = h:1\n", 2,
     "unknown key 'listen_on' in [modbus]"},
    {"modbus listen not IPv4", "[modbus]\nlisten = localhost\n[sensor a]\ntcp = h:1\n", 2, "IPv4"},
    {"modbus port zero", "[modbus]\nport = 0\n[sensor a]\ntcp = h:1\n", 2, "port must be 1-65535"},
    {"no clients allowed", "[modbus]\nmax_clients = 0\n[sensor a]\ntcp = h:1\n", 2, "max_clients must be"},
    {"unit zero", "[modbus]\n[sensor a]\ntcp = h:1\nunit = 0\n", 4, "unit must be 1-247"},
    {"unit 248", "[modbus]\n[sensor a]\ntcp = h:1\nunit = 248\n", 4, "unit must be 1-247"},
    {"unit given twice", "[modbus]\n[sensor a]\ntcp = h:1\nunit = 5\n[sensor b]\ntcp = h:2\nunit = 5\n", 7,
     "unit 5 is also sensor a's"},
    {"indented key given twice", "[mqtt]\nport = 1\n  port = 2\n[sensor a]\ntcp = h:1\n", 3, "given twice"},
    {"first of two bad lines", "[mqtt]\nhost\nhots = x\n[sensor a]\ntcp = h:1\n", 2, "expected KEY = VALUE"},
    {"empty sensor section", "[mqtt]\n[sensor a]\n[sensor b]\ntcp = h:1\n", 2, "exactly one of"},
    {"unit taken by a position", "[modbus]\n[sensor a]\ntcp = h:1\n[sensor b]\ntcp = h:2\nunit = 1\n", 6,
     "unit 1 is also sensor a's"},
    {"engineering port zero", "[mqtt]\n[sensor a]\ntcp = h:1\nengineering = 0\n", 4,
     "engineering must be a port"},
    {"engineering port of two sensors",
     "[mqtt]\n[sensor a]\ntcp = h:1\nengineering = 7001\n[sensor b]\ntcp = h:2\nengineering = 7001\n", 7,
     "engineering port 7001 is also sensor a's"},
    {"engineering port is the Modbus port",
     "[modbus]\nport = 1502\n[sensor a]\ntcp = h:1\nengineering = 1502\n", 5, "is the Modbus server's"},
    {"engineering listen not an address",
     "[mqtt]\n[engineering]\nlisten = localhost\n[sensor a]\ntcp = h:1\n", 3, "listen must be an IP address"},
    {"unknown key in engineering", "[mqtt]\n[engineering]\nport = 7001\n[sensor a]\ntcp = h:1\n", 3,
     "unknown key 'port' in [engineering]"},
    {"http listen a name", "[mqtt]\n[http]\nlisten = localhost\nport = 8080\n[sensor a]\ntcp = h:1\n", 3,
     "listen must be an IP address"},
    {"http port past 65535", "[mqtt]\n[http]\nport = 65536\n[sensor a]\ntcp = h:1\n", 3,
     "port must be 1-65535"},
    {"unknown key in http", "[mqtt]\n[http]\nport = 8080\npath = /x\n[sensor a]\ntcp = h:1\n", 4,
     "unknown key 'path' in [http]"},
    {"mqtt access of no kind", "[mqtt]\n[access]\nmqtt = yes\n[sensor a]\ntcp = h:1\n", 3,
     "mqtt must be read or write"},
    {"modbus access of no kind", "[mqtt]\n[access]\nmodbus = rw\n[sensor a]\ntcp = h:1\n", 3,
     "modbus must be read or write"},
    {"store of no kind", "[mqtt]\n[access]\nstore = true\n[sensor a]\ntcp = h:1\n", 3,
     "store must be no or yes"},
    {"modbus writer by name", "[mqtt]\n[access]\nmodbus_write_from = 127.0.0.1 plc3\n[sensor a]\ntcp = h:1\n",
     3, "'plc3' is no IP address"},
    {"unknown key in access", "[mqtt]\n[access]\nhttp = write\n[sensor a]\ntcp = h:1\n", 3,
     "unknown key 'http' in [access]"},
    {"recipe folder missing", "[mqtt]\n[recipes]\nfolder = /nonexistent/recipes\n[sensor a]\ntcp = h:1\n", 3,
     "no such folder /nonexistent/recipes"},
    {"unknown key in recipes", "[mqtt]\n[recipes]\ndir = /tmp\n[sensor a]\ntcp = h:1\n", 3,
     "unknown key 'dir' in [recipes]"},
    {"unknown key in audit", "[mqtt]\n[audit]\npath = a.log\n[sensor a]\ntcp = h:1\n", 3,
     "unknown key 'path' in [audit]"},
    {"storage without a folder section", "[mqtt]\n[sensor a]\ntcp = h:1\nstorage = upload\n", 4,
     "storage needs a [storage] section"},
    {"storage of no kind", "[mqtt]\n[sensor a]\ntcp = h:1\nstorage = restore\n", 4,
     "storage must be off, upload, download or both"},
    {"storage folder not there", "[mqtt]\n[storage]\nfolder = /nonexistent/sets\n[sensor a]\ntcp = h:1\n", 3,
     "no such folder /nonexistent/sets"},
    {"storage section without folder", "[mqtt]\n[storage]\n[sensor a]\ntcp = h:1\n", 2, "needs folder = DIR"},
    {"reread negative", "[mqtt]\n[sensor a]\ntcp = h:1\nreread = -1\n", 4, "reread must be"},
    {"reread past a day", "[mqtt]\n[sensor a]\ntcp = h:1\nreread = 90000\n", 4, "reread must be"},
    {"sparkplug without a group", "[mqtt]\n[sparkplug]\nnode = n\n[sensor a]\ntcp = h:1\n", 2,
     "[sparkplug] needs a group"},
    {"sparkplug without a broker", "[modbus]\n[sparkplug]\ngroup = g\n[sensor a]\ntcp = h:1\n", 2,
     "needs an [mqtt] section"},
    {"sparkplug node of two levels", "[mqtt]\n[sparkplug]\ngroup = g\nnode = a/b\n[sensor a]\ntcp = h:1\n", 4,
     "node must not hold '/', '+' or '#'"},
    {"sparkplug group wildcard", "[mqtt]\n[sparkplug]\ngroup = +\n[sensor a]\ntcp = h:1\n", 3,
     "group must not hold"},
    {"sparkplug json neither", "[mqtt]\n[sparkplug]\ngroup = g\njson = no\n[sensor a]\ntcp = h:1\n", 4,
     "json must be on or off"},
    {"unknown key in sparkplug", "[mqtt]\n[sparkplug]\ngroup = g\nprefix = p\n[sensor a]\ntcp = h:1\n", 4,
     "unknown key 'prefix' in [sparkplug]"},
};

// Takes the rows as parameters, so a failing row is reported under its own name and the others
// still run.
class BadConfigTest : public testing::TestWithParam<BadCase> {};

TEST_P(BadConfigTest, isRefusedWithItsLineAndReason) {
    const BadCase& c = GetParam();
    BridgeConfig config;
    std::string error;
    ASSERT_FALSE(ParseBridgeConfig(c.text, "b.ini", config, error)) << c.what;
    EXPECT_EQ(error.rfind("b.ini:" + std::to_string(c.line) + ": ", 0), 0u) << c.what << ": " << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
}

INSTANTIATE_TEST_SUITE_P(Lines, BadConfigTest, testing::ValuesIn(kBadCases),
                         [](const testing::TestParamInfo<BadCase>& info) {
                             // googletest takes only letters, digits and underscores in a
                             // parameter name, so "protocol 3.1" becomes "protocol_3_1". The cast
                             // is needed because isalnum is undefined for a negative char.
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// How the lines may be laid out: CRLF endings, indented keys, comment lines, a comment after a value.
// A line longer than the reader takes is refused with its line rather than cut.
TEST(BridgeConfigTest, linesAreReadAsWrittenOrRefusedWhole) {
    BridgeConfig c;
    std::string error;
    // One text mixes the layouts: CRLF on each line, spaces or a tab before a key, spaces around a
    // header, and comments starting with ';' or '#'. "port = 1884 ; not 1883" must give 1884.
    ASSERT_TRUE(
        ParseBridgeConfig("[mqtt]\r\n  host = broker\r\n; the plant's default\r\n\tport = 1884 ; not 1883\r\n"
                          "  [sensor a]  \r\n  # first\r\n  tcp = h:1\r\n",
                          "b.ini", c, error))
        << error;
    // Comparing the whole string also shows that no carriage return from the CRLF stayed on the
    // value.
    EXPECT_EQ(c.mqtt.host, "broker");
    EXPECT_EQ(c.mqtt.port, 1884);
    ASSERT_EQ(c.sensors.size(), 1u);
    EXPECT_EQ(c.sensors[0].address.label(), "h:1");

    // The third line comes to 317 characters: 10 up to the first slash, 300 of 'd' and 7 for
    // "/ca.pem".
    const std::string text =
        "[mqtt]\nhost = x\ntls_ca = /" + std::string(300, 'd') + "/ca.pem\n[sensor a]\ntcp = h:1\n";
    EXPECT_FALSE(ParseBridgeConfig(text, "b.ini", c, error));
    EXPECT_EQ(error.rfind("b.ini:3: the line is longer than", 0), 0u) << error;
}

// Sparkplug: on the [mqtt] broker with an id of its own, the node the host unless named.
TEST(BridgeConfigTest, sparkplugSectionGivesTheNodeAndItsOwnClientId) {
    BridgeConfig c;
    std::string error;
    // Only the group is given here, so the node, the client id and json all show what they fall
    // back to.
    ASSERT_TRUE(ParseBridgeConfig(
        "[mqtt]\nclient_id = b3\n[sparkplug]\ngroup = plant\n[sensor a]\ntcp = h:1\n", "b.ini", c, error))
        << error;
    EXPECT_TRUE(c.hasSparkplug && c.hasMqtt);
    EXPECT_EQ(c.sparkplug.group, "plant");
    EXPECT_EQ(c.sparkplug.node, QSysInfo::machineHostName().toStdString());
    // Built from the [mqtt] id, "b3" plus "-sparkplug". The two must differ, because an MQTT
    // broker closes the older connection when a second one arrives with the same client id.
    EXPECT_EQ(c.sparkplug.clientId, "b3-sparkplug");
    EXPECT_TRUE(c.sparkplug.json);

    // Now each value is given, and a given client_id is taken as it stands, with no suffix.
    ASSERT_TRUE(ParseBridgeConfig("[mqtt]\n[sparkplug]\ngroup = plant\nnode = line3\nclient_id = edge3\n"
                                  "json = off\n[sensor a]\ntcp = h:1\n",
                                  "b.ini", c, error))
        << error;
    EXPECT_EQ(c.sparkplug.node, "line3");
    EXPECT_EQ(c.sparkplug.clientId, "edge3");
    EXPECT_FALSE(c.sparkplug.json);

    // c still holds the Sparkplug settings of the parse before. The false below therefore also
    // shows that a parse starts afresh and keeps nothing from an earlier file.
    ASSERT_TRUE(ParseBridgeConfig("[mqtt]\n[sensor a]\ntcp = h:1\n", "b.ini", c, error)) << error;
    EXPECT_FALSE(c.hasSparkplug);
}

// Modbus: the defaults, units by position unless given, and no broker needed when [modbus] is there.
TEST(BridgeConfigTest, modbusSectionGivesUnitsAndTheDefaults) {
    BridgeConfig c;
    std::string error;
    // Sensor b names its unit and the others do not. Positions count each sensor, also one with a
    // unit of its own, so c as the third gets 3 and not 2.
    ASSERT_TRUE(ParseBridgeConfig("[modbus]\n[sensor a]\ntcp = h:1\n[sensor b]\ntcp = h:2\nunit = 9\n"
                                  "offline = exception\n[sensor c]\ntcp = h:3\noffline = values\n",
                                  "b.ini", c, error))
        << error;
    EXPECT_TRUE(c.hasModbus);
    EXPECT_FALSE(c.hasMqtt);
    // Loopback by default: a Modbus client on another host cannot connect until listen says
    // otherwise.
    EXPECT_EQ(c.modbus.listen, "127.0.0.1");
    // 502 is the registered port of Modbus TCP; systems commonly let only privileged processes
    // listen on it, and the second text below picks 1502.
    EXPECT_EQ(c.modbus.port, 502);
    EXPECT_EQ(c.modbus.maxClients, 8);
    ASSERT_EQ(c.sensors.size(), 3u);
    EXPECT_EQ(c.sensors[0].unit, 1);
    EXPECT_EQ(c.sensors[1].unit, 9);
    EXPECT_EQ(c.sensors[2].unit, 3);
    EXPECT_EQ(c.sensors[0].offline, SensorConfig::Offline::Values);
    EXPECT_EQ(c.sensors[1].offline, SensorConfig::Offline::Exception);
    // Sensor c writes out the default, which must give the same as sensor a's silence.
    EXPECT_EQ(c.sensors[2].offline, SensorConfig::Offline::Values);

    ASSERT_TRUE(ParseBridgeConfig("[mqtt]\n[modbus]\nlisten = 0.0.0.0\nport = 1502\nmax_clients = 30\n"
                                  "[sensor a]\ntcp = h:1\n",
                                  "b.ini", c, error))
        << error;
    // The two sections do not exclude each other; one file can serve both an MQTT broker and
    // Modbus clients.
    EXPECT_TRUE(c.hasModbus && c.hasMqtt);
    EXPECT_EQ(c.modbus.listen, "0.0.0.0");
    EXPECT_EQ(c.modbus.port, 1502);
    EXPECT_EQ(c.modbus.maxClients, 30);
}

// The port belongs to a sensor, while the address to listen on is shared by all of them and comes
// from [engineering]. That section may be left out, as in the first text.
TEST(BridgeConfigTest, engineeringPortsAreOffUnlessASensorNamesOneAndListenOnLoopback) {
    BridgeConfig c;
    std::string error;
    ASSERT_TRUE(ParseBridgeConfig(
        "[mqtt]\n[sensor a]\ntcp = h:1\nengineering = 7001\n[sensor b]\ntcp = h:2\n", "b.ini", c, error))
        << error;
    EXPECT_EQ(c.engineering.listen, "127.0.0.1");
    EXPECT_EQ(c.sensors[0].engineeringPort, 7001);
    // 0 is how the configuration says "none". It cannot be written in the file: "engineering = 0"
    // is refused in kBadCases.
    EXPECT_EQ(c.sensors[1].engineeringPort, 0) << "no port: no listener";

    // "::" is the IPv6 wildcard address. It stands without brackets because the port is not part
    // of the same value.
    ASSERT_TRUE(ParseBridgeConfig(
        "[mqtt]\n[engineering]\nlisten = ::\n[sensor a]\ntcp = h:1\nengineering = 7001\n", "b.ini", c, error))
        << error;
    EXPECT_EQ(c.engineering.listen, "::");
}

// HTTP: off without a port, on 127.0.0.1 unless told, IPv6 addresses too.
TEST(BridgeConfigTest, httpSectionIsOffWithoutAPort) {
    BridgeConfig c;
    std::string error;
    ASSERT_TRUE(ParseBridgeConfig("[mqtt]\n[sensor a]\ntcp = h:1\n", "b.ini", c, error)) << error;
    EXPECT_EQ(c.http.port, 0);
    // A [http] section that gives only an address is accepted and still leaves the server off;
    // port is the one key that turns it on.
    ASSERT_TRUE(
        ParseBridgeConfig("[mqtt]\n[http]\nlisten = 0.0.0.0\n[sensor a]\ntcp = h:1\n", "b.ini", c, error))
        << error;
    EXPECT_EQ(c.http.port, 0);
    ASSERT_TRUE(ParseBridgeConfig("[mqtt]\n[http]\nport = 8080\n[sensor a]\ntcp = h:1\n", "b.ini", c, error))
        << error;
    EXPECT_EQ(c.http.listen, "127.0.0.1");
    EXPECT_EQ(c.http.port, 8080);
    ASSERT_TRUE(ParseBridgeConfig("[mqtt]\n[http]\nlisten = ::1\nport = 80\n[sensor a]\ntcp = h:1\n", "b.ini",
                                  c, error))
        << error;
    EXPECT_EQ(c.http.listen, "::1");
}

// Every way of changing a sensor is off until configured; the Modbus writers are addresses, one
// client however it is spelt.
TEST(BridgeConfigTest, accessIsReadOnlyUntilConfigured) {
    BridgeConfig c;
    std::string error;
    // The path is only a name here: nothing is opened, and no relative path in the text needs its
    // folder.
    ASSERT_TRUE(ParseBridgeConfig("[mqtt]\n[sensor a]\ntcp = h:1\n", "/etc/hue3/b.ini", c, error)) << error;
    EXPECT_FALSE(c.access.mqttWrite);
    EXPECT_FALSE(c.access.modbusWrite);
    EXPECT_FALSE(c.access.store);
    // This judges the address alone, while modbusWrite is the switch. So loopback is on the list
    // by default even though writing is off, and code that admits a write has to look at both.
    EXPECT_TRUE(c.access.modbusWriteAllowed("127.0.0.1"));
    EXPECT_FALSE(c.access.modbusWriteAllowed("10.0.0.5"));
    EXPECT_TRUE(c.recipes.folder.empty());
    EXPECT_TRUE(c.audit.file.empty());

    const QTemporaryDir dir;
    // The recipe folder must exist or the parse fails. The audit file need not: audit.jsonl is
    // never made here and its path is accepted.
    QDir(dir.path()).mkdir("recipes");
    const std::string ini = dir.filePath("b.ini").toStdString();
    // "0:0::1" is a longer spelling of ::1, put here so that the checks below compare addresses
    // and not text.
    ASSERT_TRUE(ParseBridgeConfig("[mqtt]\n[access]\nmqtt = write\nmodbus = write\nstore = yes\n"
                                  "modbus_write_from = 10.0.0.5 0:0::1\n[recipes]\nfolder = recipes\n"
                                  "[audit]\nfile = audit.jsonl\n[sensor a]\ntcp = h:1\n",
                                  ini, c, error))
        << error;
    EXPECT_TRUE(c.access.mqttWrite && c.access.modbusWrite && c.access.store);
    struct Host {
        const char* host;
        bool allowed;
    };
    for (const Host h : {Host{"10.0.0.5", true}, Host{"::ffff:10.0.0.5", true}, Host{"::1", true},
                         Host{"127.0.0.1", false}, Host{"10.0.0.50", false}, Host{"plc3", false}})
        EXPECT_EQ(c.access.modbusWriteAllowed(h.host), h.allowed) << h.host;
    EXPECT_EQ(c.recipes.folder, dir.filePath("recipes").toStdString()) << "beside the configuration";
    EXPECT_EQ(c.audit.file, dir.filePath("audit.jsonl").toStdString());
}

// The password lives in a file of its own beside the configuration (relative paths are the
// configuration's), and only its owner may read it.
TEST(BridgeConfigTest, passwordFileIsReadOnlyWhenOthersCannotReadIt) {
    QTemporaryDir dir;
    const std::string ini = dir.filePath("b.ini").toStdString();
    const std::string secret = dir.filePath("secret").toStdString();
    std::ofstream(secret) << "s3cret\n";
    const std::string text = "[mqtt]\nusername = hue3\npassword_file = secret\n[sensor a]\ntcp = h:1\n";

    // 0644 opens the file to group and others, 0640 to the group alone and 0604 to others alone,
    // so a check that looked at only one of the two would let a row through.
    for (mode_t mode : {0644, 0640, 0604}) {
        // Set explicitly, since the mode of a newly created file depends on the umask of whoever
        // runs the test.
        chmod(secret.c_str(), mode);
        BridgeConfig c;
        std::string error;
        EXPECT_FALSE(ParseBridgeConfig(text, ini, c, error)) << std::oct << mode;
        EXPECT_NE(error.find(":3: "), std::string::npos) << error;
        EXPECT_NE(error.find("group or others"), std::string::npos) << error;
        // The message describes the file and must not quote what is in it.
        EXPECT_EQ(error.find("s3cret"), std::string::npos);
    }
    chmod(secret.c_str(), 0600);
    BridgeConfig c;
    std::string error;
    ASSERT_TRUE(ParseBridgeConfig(text, ini, c, error)) << error;
    EXPECT_EQ(c.mqtt.username, "hue3");
    EXPECT_EQ(c.mqtt.password, "s3cret");
}

// Under systemd the secrets come from $CREDENTIALS_DIRECTORY, by the configured file's name: systemd
// made them the service's alone, so their mode is not the bridge's to judge; a secret systemd did not
// hand over is the configured file, checked as always.
TEST(BridgeConfigTest, secretsComeFromSystemdsCredentialsByTheirFileName) {
    QTemporaryDir dir;
    const std::string ini = dir.filePath("b.ini").toStdString();
    const std::string creds = dir.filePath("credentials").toStdString();
    std::filesystem::create_directory(creds);
    // These are the configured files beside b.ini. Their content differs from what is put in the
    // credentials folder, so the password read tells which of the two was used.
    for (const char* f : {"secret", "bridge.key", "bridge.pem"})
        std::ofstream(dir.filePath(f).toStdString()) << "own\n";
    chmod(dir.filePath("secret").toStdString().c_str(), 0644); // refused when the bridge opens it
    const std::string text = "[mqtt]\nusername = hue3\npassword_file = secret\ntls_cert = bridge.pem\n"
                             "tls_key = bridge.key\n[sensor a]\ntcp = h:1\n";
    // One state of the service's environment and the outcome expected. password and key are
    // compared only when good is true; a refused case is checked for its reason instead.
    struct Case {
        const char* what;
        bool credentials; // CREDENTIALS_DIRECTORY set
        // Written to the credentials folder even when the variable is not set, so "no systemd"
        // shows that the files count for nothing without it.
        std::vector<const char*> handedOver;
        bool good;
        const char* password;
        // A std::string because the expected paths are put together at run time; a const char*
        // into such a temporary would dangle.
        std::string key;
    };
    // Each secret is looked up by itself. With "only the password" the password comes from the
    // credentials folder and the key from beside b.ini. With "only the key" the password falls
    // back to the configured file, whose mode 0644 gets the whole configuration refused.
    const std::vector<Case> cases = {
        {"no systemd", false, {"secret", "bridge.key"}, false, "", ""},
        {"both handed over", true, {"secret", "bridge.key"}, true, "from systemd", creds + "/bridge.key"},
        {"only the key", true, {"bridge.key"}, false, "", ""},
        {"only the password",
         true,
         {"secret"},
         true,
         "from systemd",
         dir.filePath("bridge.key").toStdString()},
    };
    for (const Case& c : cases) {
        // Emptied for each case, or a file handed over in an earlier one would still be found.
        std::filesystem::remove_all(creds);
        std::filesystem::create_directory(creds);
        for (const char* f : c.handedOver) {
            std::ofstream(creds + "/" + f) << "from systemd\n";
            // Readable by everyone, which would be refused for the configured password file. That
            // the parse succeeds shows the mode is not checked here.
            chmod((creds + "/" + f).c_str(), 0444);
        }
        if (c.credentials)
            setenv("CREDENTIALS_DIRECTORY", creds.c_str(), 1);
        else
            unsetenv("CREDENTIALS_DIRECTORY");
        BridgeConfig config;
        std::string error;
        EXPECT_EQ(ParseBridgeConfig(text, ini, config, error), c.good) << c.what << ": " << error;
        if (c.good) {
            EXPECT_EQ(config.mqtt.password, c.password) << c.what;
            EXPECT_EQ(config.mqtt.tlsKey, c.key) << c.what;
            // No case hands over the certificate, so it comes from beside b.ini even where the key
            // does not.
            EXPECT_EQ(config.mqtt.tlsCert, dir.filePath("bridge.pem").toStdString()) << c.what;
        } else {
            EXPECT_NE(error.find("group or others"), std::string::npos) << c.what << ": " << error;
        }
    }
    // The environment belongs to the whole process, and tests that run later must not see the
    // variable. The loop uses only EXPECT checks, which do not return early, so this line is
    // reached after a failed case too.
    unsetenv("CREDENTIALS_DIRECTORY");
}

// The password is the first line without its end, however many carriage returns an editor put
// there; a first line of nothing but its end is no password.
TEST(BridgeConfigTest, passwordIsTheFirstLineWithoutItsEnd) {
    QTemporaryDir dir;
    const std::string secret = dir.filePath("secret").toStdString();
    struct Case {
        const char* text;
        const char* password; // nullptr: refused as empty
    };
    // For "s3cret\r\r\n" the newline goes first and then both carriage returns. The space inside
    // "s3 cret" stays and the second line is ignored. "\r\r" has no newline at all, yet nothing is
    // left of it, so it is refused like an empty file.
    for (const Case& c :
         {Case{"s3cret", "s3cret"}, Case{"s3cret\n", "s3cret"}, Case{"s3cret\r\n", "s3cret"},
          Case{"s3cret\r\r\n", "s3cret"}, Case{"s3 cret\nsecond\n", "s3 cret"}, Case{"", nullptr},
          Case{"\n", nullptr}, Case{"\r\n", nullptr}, Case{"\r\r", nullptr}}) {
        // Binary mode keeps the line ends exactly as the row gives them. The stream is a temporary
        // that closes at the end of this statement, so the text is on disk before it is read back.
        std::ofstream(secret, std::ios::binary | std::ios::trunc) << c.text;
        // Owner only, so that the mode cannot be the reason for a refusal and only the content
        // decides.
        chmod(secret.c_str(), 0600);
        std::string password, error;
        const bool read = ReadPasswordFile(secret, password, error);
        // PrintToString shows the text with its escapes, so a failure tells "\r\n" from "\n".
        EXPECT_EQ(read, c.password != nullptr) << testing::PrintToString(std::string(c.text)) << error;
        if (c.password)
            EXPECT_EQ(password, c.password) << testing::PrintToString(std::string(c.text));
        else
            EXPECT_NE(error.find("empty"), std::string::npos) << error;
    }
}

} // namespace
