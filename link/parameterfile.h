// SPDX-License-Identifier: Apache-2.0
// The parameter file: the 202-word parameter image as text, one unsigned number per line in a field of
// ten characters, CR LF line ends ("init.dat" by default).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace parameterfile {

constexpr int kWords = 202;
constexpr int kFieldWidth = 10;
// Far more than the 2,424 bytes a save writes, room for hand-edited padding and blank lines; a longer
// file is refused before it is read.
constexpr std::size_t kMaxFileBytes = 64 * 1024;

struct Result {
    bool ok = true;
    std::string error; // what went wrong, naming the line where there is one
};

// The file's text for an image: what Save writes.
std::string Text(const std::uint16_t (&image)[kWords]);

// Writes the image beside the file and renames it over the old one, so a failed save keeps the
// previous file intact.
Result Save(const std::string& path, const std::uint16_t (&image)[kWords]);

// Reads 202 numbers (0 to 65535), one per line, blanks around them allowed, empty lines skipped;
// anything but blank lines after the 202nd number, or a file longer than kMaxFileBytes, refuses the
// file. On any error the image is left untouched.
Result Load(const std::string& path, std::uint16_t (&image)[kWords]);
// The same from a stream already open (standard input).
Result Read(std::istream& in, std::uint16_t (&image)[kWords]);
// The same from the file's text.
Result Parse(const std::string& text, std::uint16_t (&image)[kWords]);

} // namespace parameterfile
