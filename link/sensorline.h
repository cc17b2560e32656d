// SPDX-License-Identifier: Apache-2.0
// How a line to a sensor is named, as users write it: "tcp HOST:PORT" (also [IPv6]:PORT) or
// "serial DEVICE [BAUD]". One parser for every program that is told a line, and one place that
// knows what differs between the two kinds: their texts, codes and limits.
#pragma once

#include <string>

// The sensor's own rate; a line set up without one runs at it.
inline constexpr int kDefaultBaud = 19200;

// What differs between a TCP connection and a serial line, for those who report on a line or wait
// on it. Asked of the line (SensorLine::traits()), never decided by its kind.
struct LineTraits {
    const char* kindName;   // "tcp", "serial": the first word of the text form
    const char* popupTitle; // "TCP Client", "RS-232": the title of the programs' popups on the line
    const char* openFailed; // "cannot connect", "cannot open"
    // The user's text for a code of link/linkerrors.h; the manuals' texts, some with a blank at the end.
    const char* (*errorText)(int code);
    int notOpenCode;     // "nothing open to write to"
    int writeFailedCode; // a write refused or not finished in time
    int openTimeoutCode; // the open did not finish within its time
    // How long the connection check (the version request) may wait for its answer: a connection
    // just made may still be slow, a serial line is not.
    double checkSeconds;
    // An answer may come as soon as the peer sends it, far faster than a screen shows frames; a
    // serial line's answers come at the line's own pace.
    bool answersAtOnce;
    // The programs' wait for an answer takes keys and clicks; on a serial line only where the wait
    // says so (its read never did).
    bool waitTakesInput;
    // A loss right after a parameter send means the peer cut the send off (a server closes the
    // connection after the last frame it took); a device that went away is reported as gone.
    bool lossCutsSend;
    // The open failed, perhaps because another process holds the device (0: no such code); the
    // holder is asked of the system (link/portholder.h).
    int inUseCode;
};

struct SensorLine {
    enum Kind { Tcp, Serial } kind = Tcp;
    std::string host; // TCP: a host name or address (IPv6 without brackets)
    int port = 0;
    std::string device; // serial: the device path
    int baud = kDefaultBaud;

    static SensorLine TcpLine(std::string host, int port);
    static SensorLine SerialLine(std::string device, int baud = kDefaultBaud);

    const LineTraits& traits() const;
    // "HOST:PORT", "[::1]:PORT", or the device: for displays and logs.
    std::string label() const;
    // "tcp HOST:PORT", "serial DEVICE", "serial DEVICE BAUD" (a rate other than the default): what
    // ParseSensorLine reads back.
    std::string text() const;
    // The user's text for a code of link/linkerrors.h on this line.
    const char* errorText(int code) const { return traits().errorText(code); }
    // What the programs' popup says when the line went away while open.
    std::string lostText() const;

    bool operator==(const SensorLine&) const = default;
};

// "tcp HOST:PORT" or "serial DEVICE [BAUD]", the kind in any case, words apart by blanks. False with
// the reason in error (named is then left as it was).
bool ParseSensorLine(const std::string& text, SensorLine& named, std::string& error);
// The parts after the kind: HOST:PORT; DEVICE [BAUD].
bool ParseTcpTarget(const std::string& hostPort, SensorLine& named, std::string& error);
bool ParseSerialTarget(const std::string& deviceBaud, SensorLine& named, std::string& error);
// One of the rates a sensor's line runs at (1200 to 115200).
bool ParseBaud(const std::string& text, int& baud, std::string& error);
