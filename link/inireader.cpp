// SPDX-License-Identifier: Apache-2.0
#include "link/inireader.h"

#include <ini.h>

#include <charconv>
#include <cstring>
#include <set>

namespace {

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

struct Reading {
    Reading(const std::string& t, const IniOpen& o) : text(t), open(o) {}

    const std::string& text;
    const IniOpen& open;
    std::size_t at = 0;
    int line = 0;
    std::unique_ptr<IniSection> section;
    std::set<std::string> sections;
    std::set<std::string> keys; // of the current section
    IniError error;
    bool failed = false;
    int unparsed = 0; // the last line handed on with a key that never reached key()

    bool fail(int where, std::string reason) {
        if (failed) return false;
        failed = true;
        error = {where, std::move(reason)};
        return false;
    }

    bool endSection() {
        if (!section) return true;
        int where = line;
        std::string reason;
        const bool ok = section->end(where, reason);
        section.reset();
        return ok || fail(where, reason);
    }

    bool header(const std::string& trimmed) {
        if (trimmed.back() != ']') return fail(line, "a section header ends with ']'");
        if (!endSection()) return false;
        const std::string name = Trim(trimmed.substr(1, trimmed.size() - 2));
        if (!sections.insert(name).second) return fail(line, "section [" + name + "] appears twice");
        keys.clear();
        std::string reason;
        section = open(name, line, reason);
        return section || fail(line, reason);
    }

    // inih's reader: one line of the text per call, its leading blanks left out (inih would take an
    // indented line for the continuation of the key above it), headers opened on the way.
    char* next(char* buffer, int size) {
        // inih refuses a line with neither a header nor '=' (nor ':') without calling key().
        if (unparsed) fail(unparsed, "expected KEY = VALUE");
        if (failed || at >= text.size()) return nullptr;
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string raw = text.substr(at, end - at);
        at = end;
        ++line;
        const std::string trimmed = Trim(raw);
        // inih reads C strings: what follows a NUL would be dropped without a word.
        if (trimmed.find('\0') != std::string::npos) {
            fail(line, "the line holds a NUL byte");
            return nullptr;
        }
        if (trimmed.size() + 2 > static_cast<std::size_t>(size)) {
            fail(line, "the line is longer than " + std::to_string(size - 2) + " characters");
            return nullptr;
        }
        if (!trimmed.empty() && trimmed[0] == '[' && !header(trimmed)) return nullptr;
        if (!trimmed.empty() && trimmed[0] != '[' && trimmed[0] != '#' && trimmed[0] != ';') unparsed = line;
        std::memcpy(buffer, trimmed.data(), trimmed.size());
        buffer[trimmed.size()] = '\n';
        buffer[trimmed.size() + 1] = '\0';
        return buffer;
    }

    bool key(const char* name, const char* value) {
        unparsed = 0;
        if (failed) return false;
        if (!section) return fail(line, "'" + std::string(name) + "' before any section");
        if (!keys.insert(name).second)
            return fail(line, "'" + std::string(name) + "' given twice in this section");
        if (*value == '\0') return fail(line, "'" + std::string(name) + "' has no value");
        std::string reason;
        return section->key(name, value, line, reason) || fail(line, reason);
    }
};

} // namespace

bool ReadIni(const std::string& text, const IniOpen& open, int& lines, IniError& error) {
    Reading r(text, open);
    const int rc =
        ini_parse_stream([](char* buffer, int size,
                            void* stream) { return static_cast<Reading*>(stream)->next(buffer, size); },
                         &r,
                         [](void* user, const char*, const char* name, const char* value) {
                             return static_cast<Reading*>(user)->key(name, value) ? 1 : 0;
                         },
                         &r);
    if (rc > 0) r.fail(rc, "expected KEY = VALUE"); // refused by inih, already told by next()
    if (!r.failed) r.endSection();
    lines = r.line;
    error = r.error;
    return !r.failed;
}

bool ParseInt(const std::string& text, int lo, int hi, int& value) {
    int v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size() || v < lo || v > hi) return false;
    value = v;
    return true;
}
