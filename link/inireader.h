// SPDX-License-Identifier: Apache-2.0
// Reading an INI file section by section: inih splits the lines into KEY = VALUE (trimmed, comment
// lines skipped, a ';' after a blank ends the value), and each section's handler takes its keys. Our
// side of it feeds inih one line at a time, so that every key and header is known by its line: a
// header opens its section even when no key follows, a section given twice or a key given twice in
// one section is refused, and the first refusal ends the reading with its line and reason.
#pragma once

#include <functional>
#include <memory>
#include <string>

class IniSection {
public:
    virtual ~IniSection() = default;
    // KEY = VALUE (VALUE not empty) at line; false with the reason.
    virtual bool key(const std::string& key, const std::string& value, int line, std::string& reason) = 0;
    // The section ended (a header or the end of the file follows); false with the line and reason.
    virtual bool end(int& line, std::string& reason) = 0;
};

// The handler of the section named in a header (the text between the brackets, trimmed), or nullptr
// with the reason when there is no such section.
using IniOpen =
    std::function<std::unique_ptr<IniSection>(const std::string& name, int line, std::string& reason)>;

struct IniError {
    int line = 0;
    std::string reason;
};

// Reads text; false with the first error. lines: how many lines the text has.
bool ReadIni(const std::string& text, const IniOpen& open, int& lines, IniError& error);

// A whole decimal number in [lo, hi].
bool ParseInt(const std::string& text, int lo, int hi, int& value);
