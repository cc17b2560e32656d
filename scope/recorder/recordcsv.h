// Reading a record file back and writing it as CSV, for spreadsheets and other tools: comma-separated,
// a header row, ISO 8601 time stamps, UTF-8, CR LF. A line that is not a record line is reported with
// its number, never guessed at.
#pragma once

#include "scope/recorder/recordfile.h"

#include <string>
#include <vector>

namespace recordfile {

// One data line: its time stamp as written (MM-DD-YYYY, HH:MM:SS) and the seven values.
struct Record {
    Stamp stamp;
    Values values;
};

struct ParsedRecords {
    std::vector<Record> records;
    int errorLine = 0; // 1-based number of the first bad line; 0 when every line was good
    std::string error; // what is wrong with it
    bool ok() const { return errorLine == 0; }
};

// Parses the bytes of a record file: the header line, then data lines. Lines may end with CR LF (as
// written) or LF alone (a file that went through a tool that changed the line ends).
ParsedRecords ParseRecordText(const std::string& text);

// "YYYY-MM-DDTHH:MM:SS": local time, as the recorder took it from the clock.
std::string IsoTimestamp(const Stamp& stamp);

// The CSV text of parsed records: "time" and the seven column names of the record file, then one
// row per record.
std::string CsvText(const std::vector<Record>& records);

} // namespace recordfile
