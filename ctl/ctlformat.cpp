// SPDX-License-Identifier: Apache-2.0
#include "ctl/ctlformat.h"

#include "link/portholder.h"

#include <algorithm>
#include <cstdio>

namespace ctl {

namespace {

// Only spaces at the end go; leading blanks, tabs and line breaks stay. The empty test has to come
// first, because back() on an empty string is undefined.
std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", s);
    return text;
}

std::string CodeText(int code, const SensorLine& address) {
    return Trimmed(address.errorText(code));
}

// A negative width counts as 0: cast straight to size_t it would become a huge column to fill with
// spaces.
std::string Padded(const std::string& s, int width, bool right) {
    const auto columns = static_cast<std::size_t>(std::max(0, width));
    return right ? RightAligned(s, columns) : LeftAligned(s, columns);
}

// Columns of the text form: time, then the numbers.
constexpr int kTimeWidth = 29;
// The frame columns add 1 to this, so a number of up to six characters, such as -32768, keeps a
// blank before it.
constexpr int kNumberWidth = 6;

} // namespace

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

std::string ExchangeFailure(const ExchangeResult& r, const SensorLine& address) {
    switch (r.status) {
    case ExchangeStatus::NoAnswer:
        // Silence and a short answer share this status; the count of received bytes tells them
        // apart.
        if (r.received == 0)
            return std::string(ExchangeStatusText(r.status)) + " within " + Seconds(r.seconds);
        return "answer too short: " + std::to_string(r.received) + " of " + std::to_string(r.expected) +
               " bytes within " + Seconds(r.seconds);
    case ExchangeStatus::TooLong:
        return std::string(ExchangeStatusText(r.status)) + ": " + std::to_string(r.received) + " bytes for " +
               std::to_string(r.expected);
    case ExchangeStatus::WriteFailed:
    case ExchangeStatus::NotOpen:
        // A negative count is an error code, which the address puts into words for its kind of
        // line. From 0 up there is no code to explain, and the status text stands alone.
        if (r.written < 0)
            return std::string(ExchangeStatusText(r.status)) + " (" + CodeText(r.written, address) + ")";
        return ExchangeStatusText(r.status);
    default:
        return ExchangeStatusText(r.status);
    }
}

std::string OpenFailure(int code, const SensorLine& address, int connectTimeoutMs) {
    std::string text =
        std::string(address.traits().openFailed) + ": " + Trimmed(OpenErrorText(address, code));
    // The time-out code depends on the kind of line, so it comes from the address's traits.
    // Dividing by 1000.0 keeps the fraction: 2500 ms reads "2.5 s".
    if (code == address.traits().openTimeoutCode)
        text += " (no connection within " + Seconds(connectTimeoutMs / 1000.0) + ")";
    return text;
}

// Qt writes a numeric offset only for a time that carries a fixed one, so a local time is first
// turned into the same instant at its own offset. At offset 0 the text ends in Z and has 24
// characters instead of 29.
std::string IsoTime(const QDateTime& t) {
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString();
}

std::string FrameTextHeader(int nameWidth) {
    std::string line = nameWidth > 0 ? Padded("SENSOR", nameWidth, false) + "  " : std::string();
    line += Padded("time", kTimeWidth, false);
    for (const FrameField& f : kFrameFields)
        if (f.column) line += Padded(f.column, kNumberWidth + 1, true);
    return line + "\n";
}

// Widths and the column filter must match FrameTextHeader, or the numbers no longer stand under
// their names. A value wider than its column is left whole and pushes the rest of its line to the
// right.
std::string FrameTextLine(const std::string& time, const DataFrame& v, const std::string& name,
                          int nameWidth) {
    std::string line = nameWidth > 0 ? Padded(name, nameWidth, false) + "  " : std::string();
    line += Padded(time, kTimeWidth, false);
    for (const FrameField& f : kFrameFields)
        if (f.column) line += Padded(std::to_string(v.*f.value), kNumberWidth + 1, true);
    return line + "\n";
}

std::string FrameCsvHeader(bool withSensor) {
    std::string line = withSensor ? "sensor,time" : "time";
    for (const FrameField& f : kFrameFields)
        if (f.csvColumn) line += std::string(",") + f.csvColumn;
    return line + "\n";
}

std::string FrameCsvLine(const std::string& time, const DataFrame& v, const std::string& name,
                         bool withSensor) {
    // Names come from the list file and hold no blanks; a comma or quote is quoted all the same.
    std::string line;
    if (withSensor) {
        if (name.find_first_of(",\"") == std::string::npos) {
            line = name;
        } else {
            // A quote inside the name is doubled: a"b becomes "a""b".
            line = "\"";
            for (char c : name)
                line += c == '"' ? std::string("\"\"") : std::string(1, c);
            line += "\"";
        }
        line += ",";
    }
    line += time;
    for (const FrameField& f : kFrameFields)
        if (f.csvColumn) line += "," + std::to_string(v.*f.value);
    return line + "\n";
}

QJsonObject FrameJson(const std::string& time, const DataFrame& v) {
    QJsonObject o{{"time", Q(time)}};
    // QJsonObject keeps its keys sorted, so the order of kFrameFields does not show in the output.
    for (const FrameField& f : kFrameFields)
        if (f.jsonKey) o[f.jsonKey] = v.*f.value;
    return o;
}

QJsonArray DifferencesJson(const std::vector<WordDifference>& differences, const char* aKey,
                           const char* bKey) {
    QJsonArray list;
    for (const WordDifference& d : differences)
        list.append(
            QJsonObject{{"word", static_cast<int>(d.index)}, {"name", Q(d.name)}, {aKey, d.a}, {bKey, d.b}});
    return list;
}

std::string DifferencesText(const std::vector<WordDifference>& differences, const std::string& a,
                            const std::string& b) {
    int nameWidth = 4; // "word"
    int aWidth = static_cast<int>(a.size());
    int bWidth = static_cast<int>(b.size());
    // The first pass only measures, since the header line already needs the final widths. Values 5
    // and 1200 under the heading A make that column 4 wide.
    for (const WordDifference& d : differences) {
        nameWidth = std::max(nameWidth, static_cast<int>(d.name.size()));
        aWidth = std::max(aWidth, static_cast<int>(std::to_string(d.a).size()));
        bWidth = std::max(bWidth, static_cast<int>(std::to_string(d.b).size()));
    }
    std::string text = Padded("word", nameWidth, false) + "  " + Padded(a, aWidth, true) + "  " +
                       Padded(b, bWidth, true) + "\n";
    for (const WordDifference& d : differences)
        text += Padded(d.name, nameWidth, false) + "  " + Padded(std::to_string(d.a), aWidth, true) + "  " +
                Padded(std::to_string(d.b), bWidth, true) + "\n";
    return text;
}

std::string LeftAligned(const std::string& s, std::size_t width) {
    // The comparison also guards the subtraction, which is unsigned: width 4 with a text of 6
    // would wrap round to a huge count.
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

std::string RightAligned(const std::string& s, std::size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

} // namespace ctl
