// SPDX-License-Identifier: Apache-2.0
// Record files as whole files: exported to CSV (from the recorder panel and from the command line),
// read as they stream by, so that neither memory nor time depends on more than the file's length.
#pragma once

#include <string>

namespace recordfile {

// Writes the CSV of a record file as a whole (never half a file, nothing changed on failure).
// Returns an empty string, or what went wrong, naming the file and line. A cut-off last line is left
// out and named in warning (empty when there was none).
std::string ExportCsv(const std::string& recordPath, const std::string& csvPath, std::string& warning);
std::string ExportCsv(const std::string& recordPath, const std::string& csvPath);

// The CSV file name offered for a record file: the same name ending in .csv.
std::string CsvPathFor(const std::string& recordPath);

} // namespace recordfile
