// SPDX-License-Identifier: Apache-2.0
// Choosing a record file that is already written, and saying what is wrong with one: EXPORT CSV and
// REPLAY ask the same way.
#pragma once

#include <string>

// A record file chosen with the file dialog, starting at the file box's; false when none was.
bool ChooseRecordFile(const std::string& title, std::string& path);
// What is wrong with a record file, in a popup.
void ReportBadRecordFile(const std::string& error);
