// Record files as whole files: read back (for the replay) and exported to CSV (from the recorder
// panel and from the command line).
#pragma once

#include "scope/recorder/recordcsv.h"

#include <string>

namespace recordfile {

// Reads and parses a record file. On failure error names the file and, for a bad line, its number.
ParsedRecords ReadRecordFile(const std::string& path, std::string& error);

// Writes the CSV of a record file as a whole (never half a file). Returns an empty string, or what
// went wrong, naming the file and line.
std::string ExportCsv(const std::string& recordPath, const std::string& csvPath);

// The CSV file name offered for a record file: the same name ending in .csv.
std::string CsvPathFor(const std::string& recordPath);

} // namespace recordfile
