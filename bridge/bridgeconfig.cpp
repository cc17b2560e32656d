/*
 * Turns the text of an INI-like configuration into a BridgeConfig, or into one error that begins
 * with the file name and mostly has the line too. LoadBridgeConfig reads the file and
 * ParseBridgeConfig goes through it once, line by line: a header selects the section, and the keys
 * after it fill that section's part of the result. What depends on several keys is checked when a
 * sensor section ends, and what depends on several sections after the last line. The first error
 * ends the parse. Helpers check single values, and paths are taken relative to the configuration
 * file.
 */
#include "bridge/bridgeconfig.h"

#include <QSysInfo>

#include <arpa/inet.h>
#include <sys/stat.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

// Also strips '\r', so files with Windows line ends parse alike. Text of blanks only gives an
// empty string.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    // The length counts from the first to the last kept character: for "  ab " these are 2 and 3,
    // so 2 characters.
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The whole text must be a number within lo to hi: "80x", "+80", an empty text and a value too big
// for int all fail. value changes only on success.
bool ParseInt(const std::string& text, int lo, int hi, int& value) {
    int v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size() || v < lo || v > hi) return false;
    value = v;
    return true;
}

// The name becomes one level of the sensor's MQTT topic, so '/', '+' and '#' must not get in.
bool ValidName(const std::string& name) {
    if (name.empty()) return false;
    // The cast matters: isalnum is undefined for a negative char, which bytes above 127 can be.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

// "HOST:PORT" or "[IPv6]:PORT".
bool ParseHostPort(const std::string& text, std::string& host, int& port) {
    // The last colon is the one before the port, so those inside the brackets stay with the host:
    // "[a:b]:80" splits into "[a:b]" and "80", and the host becomes "a:b".
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    if (host.front() == '[') {
        // Fewer than three characters would be brackets with nothing between them.
        if (host.size() < 3 || host.back() != ']') return false;
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
        return false; // an IPv6 address needs its brackets
    }
    // An empty port, as in "host:", fails here too. host may already be overwritten when this
    // returns false.
    return ParseInt(text.substr(colon + 1), 1, 65535, port);
}

// Relative paths start at the configuration file's directory, so the result does not depend on
// where the program was started, unless the configuration file's own name is relative.
std::string Resolve(const std::string& path, const std::string& configFile) {
    std::filesystem::path p(path);
    if (p.is_absolute()) return path;
    return (std::filesystem::path(configFile).parent_path() / p).string();
}

// Holds references only, so it must not outlive the arguments of ParseBridgeConfig.
struct Parser {
    const std::string& file;
    BridgeConfig& out;
    std::string& error;

    // Returns false in every case, so that a caller can report and leave in one statement.
    bool fail(int line, const std::string& reason) {
        error = file + ":" + std::to_string(line) + ": " + reason;
        return false;
    }
};

} // namespace

// Takes the first line as the password. Any permission bit for group or others is refused, not
// just reading: mode 0600 passes, 0640 and 0610 do not.
bool ReadPasswordFile(const std::string& fileName, std::string& password, std::string& error) {
    struct stat st {};
    if (stat(fileName.c_str(), &st) != 0) {
        error = fileName + ": cannot read the password file";
        return false;
    }
    // A password others can read is no secret: refuse it rather than use it.
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        error = fileName + ": the password file may be read by group or others (chmod 600 it)";
        return false;
    }
    std::ifstream in(fileName);
    if (!in) {
        error = fileName + ": cannot read the password file";
        return false;
    }
    std::getline(in, password);
    // Only a '\r' is removed; blanks stay, as they may belong to the password.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (password.empty()) {
        error = fileName + ": the password file is empty";
        return false;
    }
    return true;
}

// out is reset first and filled as the lines are read, so after a false it holds a partial result
// and only error is of use.
bool ParseBridgeConfig(const std::string& text, const std::string& fileName, BridgeConfig& out,
                       std::string& error) {
    out = BridgeConfig{};
    Parser p{fileName, out, error};
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    enum { None, Mqtt, Modbus, Sensor } section = None;
    std::set<std::string> sections;
    std::set<std::string> keys; // of the current section
    // Lines of the [mqtt] keys, for the certificate check after the loop, when the line itself is
    // long past.
    std::map<std::string, int> keyLines;
    int passwordLine = 0;
    std::map<int, int> unitLines; // sensor index -> line of its unit key
    bool hasRate = false;
    int rateLine = 0;

    // What a [sensor] section must have, checked when it ends.
    auto closeSensor = [&]() -> bool {
        // Does nothing after another kind of section, so it can be called at every header and once
        // at the end.
        if (section != Sensor) return true;
        SensorConfig& s = out.sensors.back();
        // keys must still hold the section that is ending, so this runs before they are cleared
        // for the next one.
        const bool tcp = keys.count("tcp") > 0, serial = keys.count("serial") > 0;
        // Equal means both or neither was given; each is an error.
        if (tcp == serial)
            return p.fail(s.line,
                          "sensor " + s.name + " needs exactly one of tcp = HOST:PORT or serial = DEVICE");
        // Checked at the end of the section so that publish and rate may come in either order.
        if (s.publish == SensorConfig::Publish::Rate && !hasRate)
            return p.fail(s.line, "sensor " + s.name + ": publish = rate needs rate = N");
        if (hasRate && s.publish != SensorConfig::Publish::Rate)
            return p.fail(rateLine, "rate is only for publish = rate");
        return true;
    };

    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = Trim(raw);
        // A comment needs its own line: '#' or ';' after a value is part of the value.
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            if (line.back() != ']') return p.fail(lineNo, "a section header ends with ']'");
            if (!closeSensor()) return false;
            // The line has at least two characters here, since a lone '[' failed the check for
            // ']'. "[]" gives an empty name, which is refused as unknown.
            const std::string name = Trim(line.substr(1, line.size() - 2));
            if (sections.count(name)) return p.fail(lineNo, "section [" + name + "] appears twice");
            sections.insert(name);
            keys.clear();
            hasRate = false;
            if (name == "mqtt") {
                section = Mqtt;
                out.hasMqtt = true;
            } else if (name == "modbus") {
                section = Modbus;
                out.hasModbus = true;
            } else if (name.rfind("sensor", 0) == 0 && name.size() > 6 &&
                       (name[6] == ' ' || name[6] == '\t')) {
                // The blank required after "sensor" keeps "sensors" or "sensorA" from being taken
                // for a sensor section.
                const std::string sensorName = Trim(name.substr(6));
                if (!ValidName(sensorName))
                    return p.fail(lineNo,
                                  "sensor name '" + sensorName + "': only letters, digits, '-' and '_'");
                section = Sensor;
                SensorConfig s;
                s.name = sensorName;
                s.line = lineNo;
                // The keys that follow are written to the last element, so a sensor must be added
                // before its first key is read.
                out.sensors.push_back(s);
            } else {
                return p.fail(lineNo, "unknown section [" + name + "]");
            }
            continue;
        }
        // Splits at the first '=', so a value may hold more of them: "username = a=b" gives "a=b".
        const auto eq = line.find('=');
        if (eq == std::string::npos) return p.fail(lineNo, "expected KEY = VALUE");
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (section == None) return p.fail(lineNo, "'" + key + "' before any section");
        if (keys.count(key)) return p.fail(lineNo, "'" + key + "' given twice in this section");
        keys.insert(key);
        if (value.empty()) return p.fail(lineNo, "'" + key + "' has no value");

        if (section == Mqtt) {
            MqttConfig& m = out.mqtt;
            keyLines[key] = lineNo;
            if (key == "host") {
                m.host = value;
            } else if (key == "port") {
                if (!ParseInt(value, 1, 65535, m.port)) return p.fail(lineNo, "port must be 1-65535");
            } else if (key == "client_id") {
                m.clientId = value;
            } else if (key == "prefix") {
                // '+' and '#' are wildcards in MQTT and not allowed in a topic that is published
                // to. A '/' at either end would make an empty topic level.
                if (value.find_first_of("+#") != std::string::npos || value.front() == '/' ||
                    value.back() == '/')
                    return p.fail(lineNo, "prefix must not hold '+' or '#' nor start or end with '/'");
                m.prefix = value;
            } else if (key == "qos") {
                if (!ParseInt(value, 0, 1, m.qos)) return p.fail(lineNo, "qos must be 0 or 1");
            } else if (key == "keepalive") {
                // MQTT sends the keep-alive as a 16-bit number of seconds, hence the upper limit.
                if (!ParseInt(value, 5, 65535, m.keepalive))
                    return p.fail(lineNo, "keepalive must be 5-65535 seconds");
            } else if (key == "queue") {
                if (!ParseInt(value, 1, 10000000, m.queue))
                    return p.fail(lineNo, "queue must be 1-10000000 frames");
            } else if (key == "tls_ca" || key == "tls_cert" || key == "tls_key") {
                // Checked while the line is at hand, so that a wrong path is reported with its
                // place in the file.
                const std::string path = Resolve(value, fileName);
                if (!std::filesystem::is_regular_file(path))
                    return p.fail(lineNo, key + ": no such file " + path);
                (key == "tls_ca" ? m.tlsCa : key == "tls_cert" ? m.tlsCert : m.tlsKey) = path;
            } else if (key == "username") {
                m.username = value;
            } else if (key == "password_file") {
                // Only the path is kept for now. The file is read after the loop, because username
                // may come later in the section.
                m.passwordFile = Resolve(value, fileName);
                passwordLine = lineNo;
            } else {
                return p.fail(lineNo, "unknown key '" + key + "' in [mqtt]");
            }
        } else if (section == Modbus) {
            ModbusConfig& m = out.modbus;
            if (key == "listen") {
                // libmodbus listens on an IPv4 address only.
                in_addr a{};
                // inet_pton takes only the dotted form, so a host name is refused as well.
                if (inet_pton(AF_INET, value.c_str(), &a) != 1)
                    return p.fail(lineNo, "listen must be an IPv4 address (0.0.0.0 for every one)");
                m.listen = value;
            } else if (key == "port") {
                if (!ParseInt(value, 1, 65535, m.port)) return p.fail(lineNo, "port must be 1-65535");
            } else if (key == "max_clients") {
                if (!ParseInt(value, 1, 1000, m.maxClients))
                    return p.fail(lineNo, "max_clients must be 1-1000");
            } else {
                return p.fail(lineNo, "unknown key '" + key + "' in [modbus]");
            }
        } else {
            SensorConfig& s = out.sensors.back();
            if (key == "unit") {
                if (!ParseInt(value, 1, 247, s.unit)) return p.fail(lineNo, "unit must be 1-247");
                // Remembers that the unit was given, and where: sensors without an entry get a
                // default after the loop, and a clash can point to this line.
                unitLines[static_cast<int>(out.sensors.size()) - 1] = lineNo;
            } else if (key == "tcp") {
                s.address.kind = SensorAddress::Tcp;
                if (!ParseHostPort(value, s.address.host, s.address.port))
                    return p.fail(lineNo, "tcp must be HOST:PORT (or [IPv6]:PORT), port 1-65535");
            } else if (key == "serial") {
                s.address.kind = SensorAddress::Serial;
                s.address.device = value;
            } else if (key == "publish") {
                if (value == "every")
                    s.publish = SensorConfig::Publish::Every;
                else if (value == "change")
                    s.publish = SensorConfig::Publish::Change;
                else if (value == "rate")
                    s.publish = SensorConfig::Publish::Rate;
                else
                    return p.fail(lineNo, "publish must be every, change or rate");
            } else if (key == "rate") {
                double r = 0;
                const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), r);
                // Written as !(r > 0) so that "nan", which from_chars accepts, fails too; "inf"
                // fails at the upper limit. Fractions are fine: 0.5 is one frame every two
                // seconds.
                if (ec != std::errc() || ptr != value.data() + value.size() || !(r > 0) || r > 1000)
                    return p.fail(lineNo,
                                  "rate must be a number of frames per second above 0 (at most 1000)");
                s.rate = r;
                hasRate = true;
                rateLine = lineNo;
            } else {
                return p.fail(lineNo, "unknown key '" + key + "' in [sensor " + s.name + "]");
            }
        }
    }
    // No header follows the last section, so its check has to be made here.
    if (!closeSensor()) return false;

    if (!out.hasMqtt && !out.hasModbus) return p.fail(lineNo, "no [mqtt] or [modbus] section");
    if (out.sensors.empty()) return p.fail(lineNo, "no [sensor NAME] section");
    // Unit to sensor name, filled in file order to find clashes.
    std::map<int, std::string> units;
    for (std::size_t i = 0; i < out.sensors.size(); ++i) {
        SensorConfig& s = out.sensors[i];
        const auto given = unitLines.find(static_cast<int>(i));
        if (given == unitLines.end()) {
            // The default is the position in the file, counted from 1, and given units are not
            // skipped: if the first sensor has unit = 2, the second one defaults to 2 as well and
            // is reported as a clash.
            s.unit = static_cast<int>(i) + 1;
            if (s.unit > 247 && out.hasModbus)
                return p.fail(s.line, "sensor " + s.name + " is past unit 247: give it unit = N");
        }
        // Without Modbus nothing looks a sensor up by its unit, so equal units do no harm.
        if (!out.hasModbus) continue;
        // emplace leaves an existing entry alone and returns it, so other names the sensor that
        // had the unit first.
        const auto [other, fresh] = units.emplace(s.unit, s.name);
        if (!fresh)
            return p.fail(given != unitLines.end() ? given->second : s.line,
                          "unit " + std::to_string(s.unit) + " is also sensor " + other->second + "'s");
    }
    MqttConfig& m = out.mqtt;
    // True when just one of the two is set; the error then points to the one that was given.
    if (m.tlsCert.empty() != m.tlsKey.empty())
        return p.fail(keyLines.count("tls_cert") ? keyLines["tls_cert"] : keyLines["tls_key"],
                      "tls_cert and tls_key go together");
    if (!m.passwordFile.empty()) {
        if (m.username.empty()) return p.fail(passwordLine, "password_file needs a username");
        std::string why;
        if (!ReadPasswordFile(m.passwordFile, m.password, why)) return p.fail(passwordLine, why);
    }
    // Still empty only if the key was missing, as an empty value is refused above. The id is also
    // part of the bridge's state topic.
    if (m.clientId.empty()) m.clientId = "hue3-bridge-" + QSysInfo::machineHostName().toStdString();
    return true;
}

// fileName is passed on to the parser, which needs it for its messages and as the base of relative
// paths.
bool LoadBridgeConfig(const std::string& fileName, BridgeConfig& out, std::string& error) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        error = fileName + ": cannot read the file";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseBridgeConfig(text.str(), fileName, out, error);
}
