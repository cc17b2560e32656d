// SPDX-License-Identifier: Apache-2.0
#include "scope/recorder/recordcsv.h"

#include <charconv>
#include <sstream>

namespace recordfile {

// Turns record text into records and records into CSV text. ParseRecordText drains a RecordReader
// and is all or nothing: a bad line also discards the good records before it, while a warning
// comes back beside the records that were kept. CsvText begins with the header row and has
// AppendCsvRow add each record.
ParsedRecords ParseRecordText(const std::string& text) {
    std::istringstream in(text);
    RecordReader reader(in);
    ParsedRecords result;
    Record record;
    while (reader.next(record))
        result.records.push_back(record);
    if (reader.failed()) {
        result.errorLine = reader.errorLine();
        result.error = reader.error();
        result.records.clear();
    }
    result.warning = reader.warning();
    return result;
}

std::string IsoTimestamp(const Stamp& stamp) {
    // MM-DD-YYYY -> YYYY-MM-DD
    return stamp.date.substr(6, 4) + '-' + stamp.date.substr(0, 2) + '-' + stamp.date.substr(3, 2) + 'T' +
           stamp.time;
}

std::string CsvHeaderRow() {
    std::string row = "time";
    for (const char* column : kValueColumns)
        row += std::string(",") + column;
    return row + "\r\n";
}

void AppendCsvRow(std::string& csv, const Record& r) {
    // Built in place: a long export appends millions of rows.
    const std::string& date = r.stamp.date;
    // Cut by position, 03-07-2024 becomes 2024-03-07. append throws when the date has fewer than
    // six characters.
    csv.append(date, 6, 4).append(1, '-').append(date, 0, 2).append(1, '-').append(date, 3, 2);
    csv.append(1, 'T').append(r.stamp.time);
    // The comma stays in front while each value overwrites the digits after it. Seven bytes are
    // left for at most five digits (65535), so to_chars always has room.
    char number[8] = {','};
    for (std::uint16_t value : {r.values.red, r.values.green, r.values.blue, r.values.x, r.values.y,
                                r.values.intensity, r.values.temp}) {
        const auto end = std::to_chars(number + 1, number + sizeof number, value).ptr;
        csv.append(number, end);
    }
    csv.append("\r\n", 2);
}

std::string CsvText(const std::vector<Record>& records) {
    std::string csv = CsvHeaderRow();
    for (const Record& r : records)
        AppendCsvRow(csv, r);
    return csv;
}

} // namespace recordfile
