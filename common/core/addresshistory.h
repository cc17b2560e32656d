// SPDX-License-Identifier: Apache-2.0
// The server address history of the interface panel: the last ten addresses, newest first, kept in a
// file of fixed 100-byte lines ("IPComboBoxHue3v60.ipa"), shared in format by both programs.
#pragma once

#include <string>
#include <vector>

namespace addresshistory {

constexpr std::size_t kMaxEntries = 10;
constexpr std::size_t kFieldBytes = 100; // text plus zero padding; a line adds CR LF
// What a load reads at most: ten lines with room to spare for odd line ends.
constexpr std::size_t kMaxReadBytes = kMaxEntries * 1024;

// Reads the file: its first lines (as many as 101-byte lines fit its size, at most ten), each up to its
// line feed, at most its first 100 bytes, the text ending at the first zero byte (or a carriage
// return); no more than kMaxReadBytes are read, however long the file. Empty texts are skipped. A
// missing, unreadable or not plain file gives an empty list.
std::vector<std::string> Load(const std::string& path);

// Moves text to the top (removing an equal entry), then trims the list to ten entries.
void Update(std::vector<std::string>& entries, const std::string& text);

// Rewrites the whole file. An address of 100 characters or more does not fit its field: it stays in
// the list for this run but is left out of the file rather than cut into a different address.
// Returns false when the file could not be written (the previous file is then left as it was).
bool Save(const std::string& path, const std::vector<std::string>& entries);

} // namespace addresshistory
