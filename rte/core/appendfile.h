// SPDX-License-Identifier: Apache-2.0
// Appending to a named file so that what was appended survives the program: the bytes are with the
// operating system when a call returns, and on the disk once synchronised.
#pragma once

#include <string>

enum { APPEND_EXISTING_ONLY = 0, APPEND_OR_CREATE = 1 };
enum { APPEND_AND_SYNC = 0, APPEND_SYNC_LATER = 1 };

// Appends bytes to the file at path (creating it only with APPEND_OR_CREATE) and hands them to the
// operating system; with APPEND_AND_SYNC they are also written to the disk before it returns.
// 0, or -1 with the reason in error: the file is missing or cannot be opened for writing, or a
// write, flush or sync failed (a full disk).
int AppendToFile(const std::string& path, const std::string& bytes, int mode, std::string& error,
                 int sync = APPEND_AND_SYNC);

// Has what was appended to the file at path written to the disk (a sync that APPEND_SYNC_LATER
// left for later, when it does not hold anybody up). 0, or -1 with the reason in error.
int SyncFileToDisk(const std::string& path, std::string& error);
