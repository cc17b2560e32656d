// SPDX-License-Identifier: Apache-2.0
// Reading a record file back and writing it as CSV, for spreadsheets and other tools: comma-separated,
// a header row, ISO 8601 time stamps, UTF-8, CR LF. A line that is not a record line is reported with
// its number, never guessed at.
#pragma once

#include "scope/recorder/recordreader.h"

#include <string>
#include <vector>

namespace recordfile {

struct ParsedRecords {
    std::vector<Record> records;
    int errorLine = 0;   // 1-based number of the first bad line; 0 when every line was good
    std::string error;   // what is wrong with it
    std::string warning; // a cut-off last line that was left out; empty when there was none
    bool ok() const { return errorLine == 0; }
};

// Parses the bytes of a record file (a short one: every record is kept): the header line, then data
// lines. Lines may end with CR LF (as written) or LF alone (a file that went through a tool that
// changed the line ends).
ParsedRecords ParseRecordText(const std::string& text);

// "YYYY-MM-DDTHH:MM:SS": local time, as the recorder took it from the clock.
std::string IsoTimestamp(const Stamp& stamp);

// The CSV header row: "time" and the seven column names of the record file.
std::string CsvHeaderRow();
// Appends the CSV row of a record.
void AppendCsvRow(std::string& csv, const Record& record);
// The CSV text of parsed records: the header row, then one row per record.
std::string CsvText(const std::vector<Record>& records);

} // namespace recordfile
