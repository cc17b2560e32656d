// SPDX-License-Identifier: Apache-2.0
// The recorder panel's tools for record files already written: EXPORT CSV and REPLAY.
#pragma once

// Asks for a record file (the file box's by default) and a CSV file name, and writes the CSV.
void ExportRecordFileAsCsv();

void RegisterRecordToolCallbacks();
