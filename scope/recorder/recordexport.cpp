// SPDX-License-Identifier: Apache-2.0
#include "scope/recorder/recordexport.h"

#include "scope/recorder/recordcsv.h"
#include "scope/recorder/recordreader.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace recordfile {

namespace {

// The CSV goes to the disk in pieces of this size: memory stays the same for any file.
constexpr std::size_t kWriteBytes = 1 << 20;

std::string CannotWrite(const std::string& csvPath, const QSaveFile& out) {
    return csvPath + ": cannot be written: " + out.errorString().toStdString();
}

// Only a regular file (or a new name) is replaced; a device, a pipe or a folder given as the CSV file
// is left as it is. A symbolic link is followed to its file.
std::string UnusableTarget(const std::string& csvPath) {
    const QFileInfo target(QString::fromStdString(csvPath));
    if (!target.exists() || target.isFile()) return {};
    return csvPath + ": is not a regular file; choose a file name for the CSV file";
}

} // namespace

std::string ExportCsv(const std::string& recordPath, const std::string& csvPath, std::string& warning) {
    warning.clear();
    std::ifstream in(recordPath, std::ios::binary);
    if (!in) return recordPath + ": cannot be read: " + std::strerror(errno);
    // Written over its own record file, the recording would be gone.
    std::error_code ec;
    if (std::filesystem::equivalent(recordPath, csvPath, ec))
        return csvPath + ": is the record file itself; choose another name for the CSV file";
    if (std::string unusable = UnusableTarget(csvPath); !unusable.empty()) return unusable;

    // A temporary file of its own beside the CSV file, renamed over it only when complete.
    QSaveFile out(QString::fromStdString(csvPath));
    // Unbuffered, every write reports what reached the file: a buffered one can lose a short write
    // to a full disk and still commit the file cut off.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return CannotWrite(csvPath, out);
    std::string csv = CsvHeaderRow();
    csv.reserve(kWriteBytes + 256);
    auto writeOut = [&] {
        const bool written =
            out.write(csv.data(), static_cast<qint64>(csv.size())) == static_cast<qint64>(csv.size());
        csv.clear();
        return written;
    };
    RecordReader reader(in);
    Record record;
    bool written = true;
    while (written && reader.next(record)) {
        AppendCsvRow(csv, record);
        if (csv.size() >= kWriteBytes) written = writeOut();
    }
    if (reader.failed()) {
        out.cancelWriting();
        return recordPath + ", line " + std::to_string(reader.errorLine()) + ": " + reader.error();
    }
    if (in.bad()) {
        out.cancelWriting();
        return recordPath + ": cannot be read: " + std::strerror(errno);
    }
    if (!written || !writeOut() || !out.commit()) return CannotWrite(csvPath, out); // the file as it was
    if (!reader.warning().empty()) warning = recordPath + ", " + reader.warning();
    return {};
}

std::string ExportCsv(const std::string& recordPath, const std::string& csvPath) {
    std::string warning;
    return ExportCsv(recordPath, csvPath, warning);
}

std::string CsvPathFor(const std::string& recordPath) {
    std::filesystem::path p(recordPath);
    p.replace_extension(".csv");
    return p.string();
}

} // namespace recordfile
