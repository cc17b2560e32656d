// SPDX-License-Identifier: Apache-2.0
#include "link/sensorline.h"

#include "link/linkerrors.h"
#include "rte/core/addressarg.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace {

// Converts between the text form of a line and a SensorLine, and holds the constants that differ
// by kind. ParseSensorLine reads the first word and passes the remainder to ParseTcpTarget or
// ParseSerialTarget, which uses ParseBaud for a second word. Each parser writes its result only
// after its checks have passed; otherwise Fail stores the reason and returns false. text() writes
// the same kindName that ParseSensorLine compares with, so the names here must stay in lower case.
constexpr LineTraits kTcpTraits{
    .kindName = "tcp",
    .popupTitle = "TCP Client",
    .openFailed = "cannot connect",
    .errorText = TCPErrorText,
    .notOpenCode = kTCP_NoConnectionEstablished,
    .writeFailedCode = kTCP_WriteFailed,
    .openTimeoutCode = kTCP_TimeOutErr,
    .checkSeconds = 5.0,
    .answersAtOnce = true,
    .waitTakesInput = true,
    .lossCutsSend = true,
    .inUseCode = 0,
};
constexpr LineTraits kSerialTraits{
    .kindName = "serial",
    .popupTitle = "RS-232",
    .openFailed = "cannot open",
    .errorText = RS232ErrorText,
    .notOpenCode = RS_PORT_NOT_OPEN,
    .writeFailedCode = RS_UNKNOWN_IO_ERROR,
    .openTimeoutCode = RS_TIMEOUT,
    .checkSeconds = 2.0,
    .answersAtOnce = false,
    .waitTakesInput = false,
    .lossCutsSend = false,
    .inUseCode = RS_CANNOT_OPEN_PORT,
};

// Keep the highest rate last: ParseBaud takes back() as the upper limit of the number.
constexpr std::array<int, 8> kBaudRates{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

const char* const kTcpForm = "tcp must be HOST:PORT (or [IPv6]:PORT), port 1-65535";
const char* const kSerialForm = "serial must be DEVICE [BAUD]";

std::string Lower(std::string s) {
    // The unsigned char matters: std::tolower is undefined for negative values, which a plain char
    // can hold for bytes above 0x7F.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool Fail(std::string& error, const std::string& reason) {
    error = reason;
    return false;
}

} // namespace

SensorLine SensorLine::TcpLine(std::string host, int port) {
    SensorLine named;
    named.kind = Tcp;
    named.host = std::move(host);
    named.port = port;
    return named;
}

SensorLine SensorLine::SerialLine(std::string device, int baud) {
    SensorLine named;
    named.kind = Serial;
    named.device = std::move(device);
    named.baud = baud;
    return named;
}

// The reference is to a constant of static lifetime, so it stays valid after the line itself is
// gone.
const LineTraits& SensorLine::traits() const {
    return kind == Serial ? kSerialTraits : kTcpTraits;
}

std::string SensorLine::label() const {
    if (kind == Serial) return device;
    // A colon can only belong to an IPv6 address, stored without its brackets. They are put back
    // so that the port stays distinct: host "::1" with port 502 gives "[::1]:502".
    if (host.find(':') != std::string::npos) return "[" + host + "]:" + std::to_string(port);
    return host + ":" + std::to_string(port);
}

std::string SensorLine::lostText() const {
    if (kind == Tcp) return "Server has closed connection!";
    return " The interface is closed: " + device +
           " hung up, failed or was removed. \n Connect again on the interface panel. ";
}

std::string SensorLine::text() const {
    std::string s = std::string(traits().kindName) + " " + label();
    // The default rate is left out, and ParseSerialTarget fills it in again: 9600 is written,
    // 19200 is not.
    if (kind == Serial && baud != kDefaultBaud) s += " " + std::to_string(baud);
    return s;
}

bool ParseTcpTarget(const std::string& hostPort, SensorLine& named, std::string& error) {
    const std::string quoted = "\"" + hostPort + "\"";
    // The last colon splits host and port, so "[::1]:502" gives "[::1]" and "502". The second test
    // below refuses "host:", where nothing follows the colon.
    const auto colon = hostPort.rfind(':');
    if (colon == std::string::npos || colon + 1 == hostPort.size())
        return Fail(error, quoted + " has no port: " + kTcpForm);
    std::string host = hostPort.substr(0, colon);
    const std::string port = hostPort.substr(colon + 1);
    if (!host.empty() && host.front() == '[') {
        // Refuses "[]" by its size, and also a bracketed address without a port: "[fe80::1]"
        // splits at its last colon into "[fe80:" and "1]", and that host does not end in a
        // bracket.
        if (host.size() < 3 || host.back() != ']')
            return Fail(error, quoted + ": an IPv6 address goes in brackets: " + kTcpForm);
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
        // Without brackets the port of an IPv6 address cannot be told from its last group.
        return Fail(error, quoted + ": an IPv6 address goes in brackets: " + kTcpForm);
    }
    if (host.empty()) return Fail(error, quoted + " has no host: " + kTcpForm);
    // Brackets left inside, blanks and control bytes name no host; such a line would not read back
    // as itself from its own text.
    if (std::any_of(host.begin(), host.end(),
                    [](unsigned char c) { return c <= ' ' || c == 0x7F || c == '[' || c == ']'; }))
        return Fail(error,
                    quoted + ": the host holds a bracket, a blank or a control character: " + kTcpForm);
    // Digits only, so a sign or a blank is refused before the conversion.
    if (port.find_first_not_of("0123456789") != std::string::npos)
        return Fail(error, quoted + ": the port is no number: " + kTcpForm);
    const long value = DecimalValue(port, 65535);
    // Only the lower bound is tested here, which refuses port 0; the upper one rests on the limit
    // given to DecimalValue.
    if (value < 1) return Fail(error, quoted + ": port " + port + " is out of range: " + kTcpForm);
    named = SensorLine::TcpLine(host, static_cast<int>(value));
    return true;
}

bool ParseBaud(const std::string& text, int& baud, std::string& error) {
    const long value = DecimalValue(text, kBaudRates.back());
    // Being within the range is not enough: 14400 is refused because it is not in the table. The
    // message is built from the same table, so a rate added there shows up in both.
    if (std::find(kBaudRates.begin(), kBaudRates.end(), value) == kBaudRates.end()) {
        std::string rates;
        for (int rate : kBaudRates)
            rates += (rates.empty() ? "" : ", ") + std::to_string(rate);
        return Fail(error, "\"" + text + "\" is no baud rate: one of " + rates);
    }
    baud = static_cast<int>(value);
    return true;
}

bool ParseSerialTarget(const std::string& deviceBaud, SensorLine& named, std::string& error) {
    const std::vector<std::string> words = BlankSeparatedWords(deviceBaud);
    if (words.empty() || words.size() > 2) return Fail(error, "\"" + deviceBaud + "\": " + kSerialForm);
    // A local takes the rate, so named stays untouched when ParseBaud fails; with one word the
    // default stands.
    int baud = kDefaultBaud;
    if (words.size() == 2 && !ParseBaud(words[1], baud, error)) return false;
    named = SensorLine::SerialLine(words[0], baud);
    return true;
}

bool ParseSensorLine(const std::string& text, SensorLine& named, std::string& error) {
    const std::vector<std::string> words = BlankSeparatedWords(text);
    if (words.empty()) return Fail(error, "no line given: tcp HOST:PORT or serial DEVICE [BAUD]");
    const std::string kind = Lower(words[0]);
    // Searches for the word as written, not for the lowered kind, which "SERIAL /dev/ttyS0 9600"
    // does not contain. The blank left at the head of rest does no harm, as ParseSerialTarget
    // splits into words again.
    const std::string rest = text.substr(text.find(words[0]) + words[0].size());
    if (kind == kTcpTraits.kindName) {
        // Exactly one word may follow the kind, so "tcp plc: 502" is refused.
        if (words.size() != 2) return Fail(error, "\"" + text + "\": " + kTcpForm);
        return ParseTcpTarget(words[1], named, error);
    }
    if (kind == kSerialTraits.kindName) return ParseSerialTarget(rest, named, error);
    return Fail(error, "\"" + words[0] + "\" is neither tcp nor serial");
}
