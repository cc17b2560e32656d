// SPDX-License-Identifier: Apache-2.0
#include "scope/recorder/exportcommand.h"

#include "scope/recorder/recordexport.h"

#include <cstdio>
#include <cstring>

// Runs the conversion of a record file to CSV from the command line, leaving the file work to
// recordfile::ExportCsv and turning its error and warning texts into stderr lines and an exit
// code.
const char* const kExportCsvUsage =
    "  --export-csv RECORD.dat OUT.csv\n"
    "                    write the record file RECORD.dat as CSV to OUT.csv and end (no window)\n";

int RunExportCsvCommand(int argc, char** argv) {
    bool asked = false;
    // The option is looked for at every position, so a misplaced one ends with 2 and the usage
    // text instead of passing as -1.
    for (int i = 1; i < argc; ++i)
        asked = asked || std::strcmp(argv[i], "--export-csv") == 0;
    if (!asked) return -1;
    // argc counts the program name too: 4 is the name, the option and two paths.
    if (argc != 4 || std::strcmp(argv[1], "--export-csv") != 0) {
        std::fprintf(stderr, "Hue3-Voruv: --export-csv wants a record file and a CSV file and nothing else\n"
                             "Usage: Hue3-Voruv --export-csv RECORD.dat OUT.csv\n");
        return 2;
    }
    std::string warning;
    const std::string error = recordfile::ExportCsv(argv[2], argv[3], warning);
    if (!error.empty()) {
        std::fprintf(stderr, "Hue3-Voruv: %s\n", error.c_str());
        return 1;
    }
    if (!warning.empty()) std::fprintf(stderr, "Hue3-Voruv: warning: %s\n", warning.c_str());
    return 0;
}
