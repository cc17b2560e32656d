/*
 * Splits and checks address texts without opening anything. Both parsers accept a number only
 * after a digits-only test, then a bounded conversion.
 */
#include "rte/core/addressarg.h"

#include "rte/core/comports.h"

#include <cctype>

namespace {

bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The value of a digit string, or -1 beyond limit (a long run of digits must not overflow).
long DigitsValue(const std::string& digits, long limit) {
    long v = 0;
    for (char c : digits) {
        // Checking after each digit keeps v small: with limit 65535 it never passes 655359.
        v = v * 10 + (c - '0');
        if (v > limit) return -1;
    }
    return v;
}

} // namespace

bool SplitHostPort(const std::string& text, std::string& host, std::string& port) {
    // The last colon separates the port, so "[::1]:502" gives host "::1" and port "502".
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return AllDigits(port) && DigitsValue(port, 65535) >= 0;
}

bool ParseSerialArg(const std::string& text, int& port, std::string& device) {
    port = 0;
    device.clear();
    if (text.empty()) return false;
    if (!AllDigits(text)) {
        device = text;
        return true;
    }
    const long n = DigitsValue(text, kMaxComPort);
    // Catches both 0 and the -1 of a number beyond the limit.
    if (n < 1) return false;
    port = static_cast<int>(n);
    return true;
}
