// SPDX-License-Identifier: Apache-2.0
#include "ctl/sensorlist.h"

#include "link/inireader.h"
#include "link/sensorconfig.h"
#include "link/sensorline.h"
#include "rte/core/addressarg.h"
#include "rte/core/comports.h"
#include "rte/core/fileutil.h"

#include <QString>

#include <sstream>

namespace ctl {

namespace {

constexpr std::size_t kMaxNameLength = 100;
const std::string kLineForm = "wants NAME tcp HOST:PORT or NAME serial DEVICE|N [BAUD]";

// The name as its file is named: files are named through QString, where bytes that are not UTF-8 all
// become U+FFFD, and names differing only in case share a file on some file systems.
QString FileKey(const std::string& name) {
    return QString::fromStdString(name).toLower();
}

// A list is a short text; anything longer is not one.
constexpr std::size_t kMaxListBytes = 1 << 20;

// A '#' at the start of the line or after a blank starts a comment; one inside a word does not.
std::string WithoutComment(const std::string& line) {
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

// Why name cannot join the list (already taken, case aside, by the sensor of a line in lines), or empty.
std::string TakenBy(const SensorList& list, const std::vector<int>& lines, const std::string& name) {
    for (std::size_t k = 0; k < list.sensors.size(); ++k)
        if (FileKey(list.sensors[k].name) == FileKey(name))
            return "the name " + name + " is taken by line " + std::to_string(lines[k]);
    return {};
}

SensorList Refused(const std::string& error) {
    SensorList list;
    list.error = error;
    list.exitCode = 2;
    return list;
}

// A section of the bridge's own: its keys are none of ours.
class BridgeSection : public IniSection {
public:
    bool key(const std::string&, const std::string&, int, std::string&) override { return true; }
    bool end(int&, std::string&) override { return true; }
};

template <typename Parse> SensorList ReadFile(const std::string& path, Parse parse) {
    std::string text;
    if (std::string error = ReadInputFile(path, kMaxListBytes, text); !error.empty()) {
        SensorList list;
        list.error = error;
        list.exitCode = 5;
        return list;
    }
    return parse(text, path);
}

} // namespace

bool LineEntry(const std::string& lineText, SensorEntry& entry, std::string& error) {
    SensorLine line;
    if (!ParseSensorLine(lineText, line, error)) return false;
    // A serial "device" of digits alone is a COM port number, reached as the programs reach it.
    int comport = 0;
    std::string device;
    if (!line.device.empty() && !ParseSerialArg(line.device, comport, device)) {
        error = "\"" + line.device + "\" is neither a COM port number from 1 to 255 nor a device path";
        return false;
    }
    entry.address = line;
    entry.label = line.label();
    if (comport > 0) {
        entry.address.device = ComPortDevice(comport);
        entry.label = "COM" + std::to_string(comport) + " (" + entry.address.device + ")";
    }
    return true;
}

std::string NameProblem(const std::string& name) {
    if (name.empty()) return "the name is empty";
    // Length is counted in bytes: 100 pass, 101 do not. Bytes from 0x80 up pass the next test, so
    // UTF-8 names are accepted.
    if (name.size() > kMaxNameLength) return "the name is longer than " + std::to_string(kMaxNameLength);
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return "the name holds a control character";
    if (name.find("..") != std::string::npos) return "the name holds \"..\"";
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':') return std::string("the name holds '") + c + "'";
    if (name.front() == '.') return "the name starts with a dot";
    return {};
}

SensorList ParseSensorList(const std::string& text, const std::string& file) {
    SensorList list;
    std::istringstream in(text);
    std::string line;
    std::vector<int> nameLines;
    int lineNo = 0;
    auto fail = [&](const std::string& reason) {
        list.sensors.clear();
        list.error = file + ":" + std::to_string(lineNo) + ": " + reason;
        list.exitCode = 2;
        return list;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> t = BlankSeparatedWords(WithoutComment(line));
        if (t.empty()) continue;
        if (t.size() < 3 || t.size() > 4) return fail(kLineForm);
        SensorEntry entry;
        if (const std::string problem = NameProblem(t[0]); !problem.empty())
            return fail(problem + ": \"" + t[0] + "\"");
        entry.name = t[0];
        if (const std::string taken = TakenBy(list, nameLines, entry.name); !taken.empty())
            return fail(taken);
        std::string error;
        const std::string lineText = t.size() == 3 ? t[1] + " " + t[2] : t[1] + " " + t[2] + " " + t[3];
        // A word too many is most likely a line of another form: say which form a line has.
        if (!LineEntry(lineText, entry, error)) return fail(t.size() == 3 ? error : kLineForm + ": " + error);
        list.sensors.push_back(std::move(entry));
        nameLines.push_back(lineNo);
    }
    if (list.sensors.empty()) {
        list.error = file + ": names no sensor";
        list.exitCode = 2;
    }
    return list;
}

SensorList ReadSensorList(const std::string& path) {
    return ReadFile(path, ParseSensorList);
}

SensorList ParseBridgeSensors(const std::string& text, const std::string& file) {
    std::vector<SensorConfig> sensors;
    const IniOpen open = [&](const std::string& name, int line,
                             std::string& reason) -> std::unique_ptr<IniSection> {
        if (IsSensorHeader(name)) return SensorSectionHandler(name, line, sensors, reason);
        return std::make_unique<BridgeSection>();
    };
    int lines = 0;
    IniError e;
    if (!ReadIni(text, open, lines, e)) return Refused(file + ":" + std::to_string(e.line) + ": " + e.reason);
    SensorList list;
    std::vector<int> nameLines;
    for (const SensorConfig& s : sensors) {
        // The bridge's names are letters, digits, '-' and '_': files only add that case is no difference.
        if (const std::string taken = TakenBy(list, nameLines, s.name); !taken.empty())
            return Refused(file + ":" + std::to_string(s.line) + ": " + taken);
        list.sensors.push_back({s.name, s.address, s.address.label()});
        nameLines.push_back(s.line);
    }
    if (list.sensors.empty()) return Refused(file + ": names no sensor");
    return list;
}

SensorList ReadBridgeSensors(const std::string& path) {
    return ReadFile(path, ParseBridgeSensors);
}

} // namespace ctl
