// SPDX-License-Identifier: Apache-2.0
// Hue3-Voruv --export-csv RECORD.dat OUT.csv: the record file as CSV without opening a window.
#pragma once

#include <string>

// The line of the usage text.
extern const char* const kExportCsvUsage;

// -1 when the command line is not an export; otherwise the export runs and its exit code is returned:
// 0 (a cut-off last line that was left out is named on stderr as a warning), 1 for a record file that cannot
// be read or converted or a CSV file that cannot be written (the reason on stderr, naming the file and line),
// 2 for a wrong command line.
int RunExportCsvCommand(int argc, char** argv);
