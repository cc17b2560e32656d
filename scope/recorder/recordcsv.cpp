#include "scope/recorder/recordcsv.h"

#include <charconv>
#include <chrono>

namespace recordfile {

namespace {

constexpr const char* kColumnNames[] = {"RED", "GREEN", "BLUE", "X s", "Y i", "INT M", "TEMP"};

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

bool Digits(const std::string& s, std::size_t from, std::size_t count, int& value) {
    if (from + count > s.size()) return false;
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

bool ValidDate(const std::string& s) {
    int month = 0, day = 0, year = 0;
    if (s.size() != 10 || s[2] != '-' || s[5] != '-') return false;
    if (!Digits(s, 0, 2, month) || !Digits(s, 3, 2, day) || !Digits(s, 6, 4, year)) return false;
    return std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                                       std::chrono::day{unsigned(day)}}
        .ok();
}

bool ValidTime(const std::string& s) {
    int h = 0, m = 0, sec = 0;
    if (s.size() != 8 || s[2] != ':' || s[5] != ':') return false;
    if (!Digits(s, 0, 2, h) || !Digits(s, 3, 2, m) || !Digits(s, 6, 2, sec)) return false;
    return h < 24 && m < 60 && sec < 60;
}

bool ParseWord(const std::string& s, std::uint16_t& value) {
    if (s.empty()) return false;
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || v > 65535) return false;
    value = static_cast<std::uint16_t>(v);
    return true;
}

// A data line without its line end; empty error when it is one.
std::string ParseDataLine(const std::string& line, Record& record) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() != 9)
        return "expected 9 TAB-separated columns (date, time, 7 values), found " + std::to_string(f.size());
    if (!ValidDate(f[0])) return "\"" + f[0] + "\" is not a date MM-DD-YYYY";
    if (!ValidTime(f[1])) return "\"" + f[1] + "\" is not a time HH:MM:SS";
    std::uint16_t* const words[] = {&record.values.red, &record.values.green, &record.values.blue,
                                    &record.values.x,   &record.values.y,     &record.values.intensity,
                                    &record.values.temp};
    for (int i = 0; i < 7; ++i)
        if (!ParseWord(f[i + 2], *words[i]))
            return std::string(kColumnNames[i]) + " \"" + f[i + 2] + "\" is not a number from 0 to 65535";
    record.stamp = {f[0], f[1]};
    return {};
}

} // namespace

ParsedRecords ParseRecordText(const std::string& text) {
    ParsedRecords result;
    const std::string header = HeaderLine().substr(0, HeaderLine().size() - 2);
    auto fail = [&result](int line, std::string why) {
        result.errorLine = line;
        result.error = std::move(why);
        result.records.clear();
        return result;
    };
    if (text.empty()) return fail(1, "the file is empty; a record file begins with its header line");
    std::size_t start = 0;
    for (int number = 1; start < text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1) {
            if (line != header) return fail(1, "not the header line of a record file");
            continue;
        }
        Record record;
        const std::string why = ParseDataLine(line, record);
        if (!why.empty()) return fail(number, why);
        result.records.push_back(record);
    }
    return result;
}

std::string IsoTimestamp(const Stamp& stamp) {
    // MM-DD-YYYY -> YYYY-MM-DD
    return stamp.date.substr(6, 4) + '-' + stamp.date.substr(0, 2) + '-' + stamp.date.substr(3, 2) + 'T' +
           stamp.time;
}

std::string CsvText(const std::vector<Record>& records) {
    std::string csv = "time";
    for (const char* name : kColumnNames)
        csv += std::string(",") + name;
    csv += "\r\n";
    for (const Record& r : records) {
        csv += IsoTimestamp(r.stamp);
        for (std::uint16_t value : {r.values.red, r.values.green, r.values.blue, r.values.x, r.values.y,
                                    r.values.intensity, r.values.temp})
            csv += ',' + std::to_string(value);
        csv += "\r\n";
    }
    return csv;
}

} // namespace recordfile
