// SPDX-License-Identifier: Apache-2.0
// File and time helpers.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

// Numbers as ASCII text, one per line. Returns 0 or a negative code.
int ArrayToFile(const std::string& path, const std::vector<long long>& values);
// Reads up to maxCount numbers; lines that are not numbers end the read with an error.
int FileToArray(const std::string& path, std::vector<long long>& values, std::size_t maxCount);

// Replaces a file's contents as a whole: written to a uniquely named temporary file beside it and
// renamed over it, so a failed write leaves the old file as it was, never half a file, nothing
// behind, and no other file beside it touched. A link is followed (its target is replaced, the link
// stays); a folder, pipe or device is refused. Returns an empty string, or what went wrong, naming
// path.
std::string ReplaceFile(const std::string& path, const std::string& contents);

// Reads a plain file whole when it is at most maxBytes long; its size is looked at before anything is
// read, so an oversized file costs nothing. 0 with text filled; -1 when it does not exist, is no plain
// file (a folder, pipe or device) or cannot be read; -2 when it is longer (size says how long).
int ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& text, long long& size);
// The same from a stream (standard input): reads at most maxBytes + 1 bytes; -2 when there are more.
int ReadSmallStream(std::istream& in, std::size_t maxBytes, std::string& text);
// ReadSmallFile for input from outside (configurations, lists, secrets): an empty string with text
// filled, or one line naming path and what is wrong with it (missing, a folder, pipe or device, longer
// than maxBytes, unreadable). Nothing is opened that is not a plain file, so a pipe cannot hang it.
std::string ReadInputFile(const std::string& path, std::size_t maxBytes, std::string& text);

// One number on a text line, blanks, tabs and a CR around it allowed: 1 with value set, 0 for a line
// with nothing on it, -1 for anything else.
int NumberOnLine(const std::string& line, long long& value);

// 1 and the size when the file exists, 0 when it does not.
int GetFileInfo(const std::string& path, long long& size);

// The directory of the executable, unless overridden (tests, installed copies).
std::string GetProjectDir();
void SetProjectDirOverride(const std::string& dir); // empty to clear

// Joins a directory and a file name with the platform's separator.
std::string JoinPath(const std::string& dir, const std::string& name);

// Seconds on a monotonic clock, from an arbitrary start.
double Timer();
std::string DateStr(); // MM-DD-YYYY
std::string TimeStr(); // HH:MM:SS, 24 h
void Sleep(int milliseconds);
