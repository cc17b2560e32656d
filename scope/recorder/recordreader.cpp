// SPDX-License-Identifier: Apache-2.0
#include "scope/recorder/recordreader.h"

#include "rte/core/excerpt.h"

#include <charconv>
#include <chrono>
#include <cstring>

namespace recordfile {

namespace {

// Turns a stream into records through one fixed buffer. RecordReader::next() takes a line from
// nextLine(), which searches the unread bytes from begin_ to end_ and calls fill() for more while
// it finds no line feed; ParseDataLine() then checks the text and fills the record. A line is a
// view into the buffer, valid only until the next fill(). Once a line has failed or was found cut
// off, next() keeps returning false.
constexpr std::size_t kBufferBytes = 256 * 1024;
constexpr std::size_t kColumns = 9;

// The caller checks the length first, as s[i] has no bounds check. "07" gives 0, then 0 * 10 + 7 =
// 7; a sign or space is refused.
bool Digits(std::string_view s, std::size_t from, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

bool ValidDate(std::string_view s) {
    int month = 0, day = 0, year = 0;
    if (s.size() != 10 || s[2] != '-' || s[5] != '-') return false;
    if (!Digits(s, 0, 2, month) || !Digits(s, 3, 2, day) || !Digits(s, 6, 4, year)) return false;
    // ok() knows month lengths and leap years: 02-29-2024 passes, 02-29-2023 does not.
    return std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                                       std::chrono::day{unsigned(day)}}
        .ok();
}

bool ValidTime(std::string_view s) {
    int h = 0, m = 0, sec = 0;
    if (s.size() != 8 || s[2] != ':' || s[5] != ':') return false;
    if (!Digits(s, 0, 2, h) || !Digits(s, 3, 2, m) || !Digits(s, 6, 2, sec)) return false;
    return h < 24 && m < 60 && sec < 60;
}

bool ParseWord(std::string_view s, std::uint16_t& value) {
    if (s.empty()) return false;
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character that is no digit, so "12a" is caught by end, and
    // 65536 by the range.
    if (ec != std::errc{} || end != s.data() + s.size() || v > 65535) return false;
    value = static_cast<std::uint16_t>(v);
    return true;
}

std::string_view HeaderText() {
    // Without CR LF, as nextLine() delivers lines; the TAB after the last column stays.
    static const std::string header = HeaderLine().substr(0, HeaderLine().size() - 2);
    return header;
}

} // namespace

std::string ParseDataLine(std::string_view line, Record& record) {
    std::string_view f[kColumns];
    std::size_t count = 0, start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        // Further columns are counted but not stored, so the message gives the true number. A TAB
        // at the line's end counts as an empty tenth column.
        if (count < kColumns)
            f[count] = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
        ++count;
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (count != kColumns)
        return "expected 9 TAB-separated columns (date, time, 7 values), found " + std::to_string(count);
    if (!ValidDate(f[0])) return QuotedExcerpt(f[0]) + " is not a date MM-DD-YYYY";
    if (!ValidTime(f[1])) return QuotedExcerpt(f[1]) + " is not a time HH:MM:SS";
    std::uint16_t* const words[] = {&record.values.red, &record.values.green, &record.values.blue,
                                    &record.values.x,   &record.values.y,     &record.values.intensity,
                                    &record.values.temp};
    // Values go straight into the record: after an error it may hold some of this line's values
    // with the old stamp.
    for (std::size_t i = 0; i < kValueCount; ++i)
        if (!ParseWord(f[i + 2], *words[i]))
            return std::string(kValueColumns[i]) + " " + QuotedExcerpt(f[i + 2]) +
                   " is not a number from 0 to 65535";
    record.stamp.date.assign(f[0]);
    record.stamp.time.assign(f[1]);
    return {};
}

RecordReader::RecordReader(std::istream& in) : in_(in), buffer_(kBufferBytes) {}

// The line must not be 0, because failed() tests errorLine_.
bool RecordReader::fail(int line, std::string why) {
    errorLine_ = line;
    error_ = std::move(why);
    return false;
}

bool RecordReader::fill() {
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // nextLine() calls this with at most kMaxLineBytes unread, so there is always room and a read
    // of nothing means the stream has ended or failed.
    in_.read(buffer_.data() + end_, static_cast<std::streamsize>(buffer_.size() - end_));
    const auto got = static_cast<std::size_t>(in_.gcount());
    end_ += got;
    if (got == 0) eof_ = true;
    return got > 0;
}

bool RecordReader::nextLine(std::string_view& line, bool& ended) {
    for (;;) {
        const char* from = buffer_.data() + begin_;
        const auto* nl = static_cast<const char*>(std::memchr(from, '\n', end_ - begin_));
        const std::size_t length = nl ? static_cast<std::size_t>(nl - from) : end_ - begin_;
        // Without a line feed, length is all that is unread, so an overlong line is refused before
        // its end is found.
        if (length > kMaxLineBytes) {
            ++lineNumber_;
            // Only the beginning is quoted: the rest may be megabytes.
            return fail(lineNumber_, "the line is longer than " + std::to_string(kMaxLineBytes) +
                                         " bytes (no record line); it begins with " +
                                         QuotedExcerpt(std::string_view(from, kExcerptBytes)));
        }
        if (nl || eof_) {
            // A file ending in a line feed has no empty line after it.
            if (!nl && length == 0) return false;
            ++lineNumber_;
            line = std::string_view(from, length);
            ended = nl != nullptr;
            begin_ += length + (nl ? 1 : 0);
            // Line ends count too, so the total reaches the file size.
            consumed_ += length + (nl ? 1 : 0);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            return true;
        }
        fill();
    }
}

bool RecordReader::next(Record& record) {
    if (failed() || tornLine_ != 0) return false;
    std::string_view line;
    bool ended = false;
    if (lineNumber_ == 0) {
        if (!nextLine(line, ended)) {
            if (!failed()) fail(1, "the file is empty; a record file begins with its header line");
            return false;
        }
        if (line != HeaderText()) return fail(1, "not the header line of a record file");
    }
    if (!nextLine(line, ended)) return false;
    const std::string why = ParseDataLine(line, record);
    if (why.empty()) return true;
    if (ended) return fail(lineNumber_, why);
    // Without its line end, the last line is one whose writing was cut off.
    tornLine_ = lineNumber_;
    warning_ = "line " + std::to_string(lineNumber_) + " is cut off (" + why + ") and was left out";
    return false;
}

} // namespace recordfile
