#include "scope/recorder/recordexport.h"

#include "rte/core/fileutil.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace recordfile {

ParsedRecords ReadRecordFile(const std::string& path, std::string& error) {
    error.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read: " + std::strerror(errno);
        ParsedRecords none;
        none.errorLine = -1;
        none.error = error;
        return none;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    ParsedRecords parsed = ParseRecordText(bytes.str());
    if (!parsed.ok()) error = path + ", line " + std::to_string(parsed.errorLine) + ": " + parsed.error;
    return parsed;
}

std::string ExportCsv(const std::string& recordPath, const std::string& csvPath) {
    std::string error;
    const ParsedRecords parsed = ReadRecordFile(recordPath, error);
    if (!error.empty()) return error;
    // Written over its own record file, the recording would be gone.
    std::error_code ec;
    if (std::filesystem::equivalent(recordPath, csvPath, ec))
        return csvPath + ": is the record file itself; choose another name for the CSV file";
    return ReplaceFile(csvPath, CsvText(parsed.records));
}

std::string CsvPathFor(const std::string& recordPath) {
    std::filesystem::path p(recordPath);
    p.replace_extension(".csv");
    return p.string();
}

} // namespace recordfile
