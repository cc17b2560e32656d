// SPDX-License-Identifier: Apache-2.0
// Reads a record file line by line, holding one buffer of it and never a whole file: a recording of
// a week reads in the memory of a minute's. The first line that is not a record line ends the reading
// with its number; a last line cut off (the disk full or the power gone while it was written) is left
// out with a warning instead, so that every whole line before it is kept.
#pragma once

#include "scope/recorder/recordfile.h"

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace recordfile {

// One data line: its time stamp as written (MM-DD-YYYY, HH:MM:SS) and the seven values.
struct Record {
    Stamp stamp;
    Values values;
};

// The longest line taken for a record line (one is at most 63 bytes): a longer one is refused as
// soon as its length is known, without reading the rest of it.
constexpr std::size_t kMaxLineBytes = 256;

class RecordReader {
public:
    explicit RecordReader(std::istream& in);

    // The next record; false at the end of the file or at a bad line (then failed()).
    bool next(Record& record);

    bool failed() const { return errorLine_ != 0; }
    int errorLine() const { return errorLine_; } // 1-based; 0 while every line was good
    const std::string& error() const { return error_; }
    // A cut-off last line that was left out: its number and what was wrong with it; empty if none.
    const std::string& warning() const { return warning_; }
    int tornLine() const { return tornLine_; }
    std::uint64_t bytesRead() const { return consumed_; }

private:
    bool fail(int line, std::string why);
    // The next line without its line end; false at the end of the bytes. ended tells whether it
    // had a line end.
    bool nextLine(std::string_view& line, bool& ended);
    bool fill();

    std::istream& in_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    bool eof_ = false;
    int lineNumber_ = 0;
    std::uint64_t consumed_ = 0;
    int errorLine_ = 0;
    std::string error_;
    int tornLine_ = 0;
    std::string warning_;
};

// A data line without its line end: empty when it is a record line, else what is wrong with it.
std::string ParseDataLine(std::string_view line, Record& record);

} // namespace recordfile
