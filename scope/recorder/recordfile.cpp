// SPDX-License-Identifier: Apache-2.0
#include "scope/recorder/recordfile.h"

#include <QDateTime>

namespace recordfile {

// Builds the text of a record file's header and data lines and takes the time stamp they carry;
// putting the text into a file is left to the caller.
Stamp StampNow() {
    const QDateTime now = QDateTime::currentDateTime();
    return {now.toString("MM-dd-yyyy").toStdString(), now.toString("HH:mm:ss").toStdString()};
}

std::string HeaderLine() {
    std::string line = "DATE\tTIME\t";
    for (const char* column : kValueColumns)
        line += std::string(column) + '\t';
    return line + "\r\n";
}

std::string DataLine(const Stamp& stamp, const Values& v) {
    std::string line = stamp.date + '\t' + stamp.time;
    // This order must match kValueColumns, which names the columns in the header.
    for (std::uint16_t value : {v.red, v.green, v.blue, v.x, v.y, v.intensity, v.temp})
        line += '\t' + std::to_string(value);
    return line + "\r\n";
}

} // namespace recordfile
