// The recorder panel's tools for record files already written: EXPORT CSV and REPLAY.
#pragma once

#include <string>

// Asks for a record file (the file box's by default) and a CSV file name, and writes the CSV.
void ExportRecordFileAsCsv();

// A record file chosen with the file dialog, starting at the file box's; false when none was.
bool ChooseRecordFile(const std::string& title, std::string& path);
// What is wrong with a record file, in a popup.
void ReportBadRecordFile(const std::string& error);

void RegisterRecordToolCallbacks();
