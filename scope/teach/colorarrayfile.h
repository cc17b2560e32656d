// SPDX-License-Identifier: Apache-2.0
// The colour array file: the 45 row colours (0x00RRGGBB) as text, one decimal number per line in a
// field of ten characters, CR LF line ends ("ColorArray.car" by default); and the start-up path file
// "StartupPath.sup", 260 bytes: the path of the start-up colour array, a zero byte, zeros after it.
#pragma once

#include "scope/teach/teachlogic.h"

#include <cstddef>
#include <string>

namespace colorarrayfile {

constexpr int kColours = teachlogic::kColorArraySize;
constexpr int kFieldWidth = 10;
constexpr int kStartupPathBytes = 260;
constexpr int kMaxPathLength = kStartupPathBytes - 1;
// Far more than the 540 bytes a save writes, room for hand-edited padding and blank lines; a longer
// file is refused before it is read.
constexpr std::size_t kMaxFileBytes = 16 * 1024;

struct Result {
    bool ok = true;
    std::string error; // what went wrong, naming the line where there is one
};

// Replaces the file as a whole (written beside it, then renamed), so a failed save keeps the old one.
Result Save(const std::string& path, const int (&colours)[kColours]);

// Reads exactly 45 colours (0 to 0xFFFFFF), blanks and CR around them allowed, empty lines skipped.
// Fewer or more numbers, a line that is not a colour, or a file longer than kMaxFileBytes reject the
// file; the array is then left as it was.
Result Load(const std::string& path, int (&colours)[kColours]);

// Writes the start-up path file for a path of at most 259 bytes.
Result SaveStartupPath(const std::string& file, const std::string& arrayPath);
// The path a start-up path file names: it must be 260 bytes, with the path ended by a zero byte. Its
// size is checked before it is read; no more than 260 bytes are ever read.
Result LoadStartupPath(const std::string& file, std::string& arrayPath);

} // namespace colorarrayfile
