// SPDX-License-Identifier: Apache-2.0
// The record file: a header line, then one line per recorded frame. Columns are separated by one TAB,
// lines end with CR LF; a spreadsheet opens it as it is.
#pragma once

#include "link/sensorwords.h"

#include <array>
#include <cstdint>
#include <string>

namespace recordfile {

inline constexpr std::size_t kValueCount = 7;

// The names of the value columns: those of the frame fields the recorder records, in their order.
constexpr std::array<const char*, kValueCount> RecordedColumns() {
    std::array<const char*, kValueCount> names{};
    std::size_t n = 0;
    for (const FrameField& f : kFrameFields)
        if (f.recorded) names.at(n++) = f.csvColumn; // more than Values holds: no constant
    return names;
}
inline constexpr std::array<const char*, kValueCount> kValueColumns = RecordedColumns();
static_assert(kValueColumns.back() != nullptr, "a record line holds the seven values of Values");

// The seven recorded values of a frame, in the order of the columns.
struct Values {
    std::uint16_t red = 0, green = 0, blue = 0;
    std::uint16_t x = 0, y = 0, intensity = 0; // X, Y, INT; s, i, M in the s/i calculation mode
    std::uint16_t temp = 0;
};

// When a line is written: date as MM-DD-YYYY and time as HH:MM:SS (24 h), from one look at the
// clock, so that a line written at midnight does not take the old date with the new time.
struct Stamp {
    std::string date;
    std::string time;
};
Stamp StampNow();

// The nine column names, each followed by a TAB (also the last), then CR LF.
std::string HeaderLine();
// Date, time and the seven values as unsigned decimals, TAB-separated, then CR LF.
std::string DataLine(const Stamp& stamp, const Values& values);

} // namespace recordfile
