// Appending to a named file so that what was appended survives the program: each call reaches the
// disk before it returns.
#pragma once

#include <string>

enum { APPEND_EXISTING_ONLY = 0, APPEND_OR_CREATE = 1 };

// Appends bytes to the file at path (creating it only with APPEND_OR_CREATE), hands them to the
// operating system and has them written to the disk. 0, or -1 with the reason in error: the file is
// missing or cannot be opened for writing, or a write, flush or sync failed (a full disk).
int AppendToFile(const std::string& path, const std::string& bytes, int mode, std::string& error);
