// SPDX-License-Identifier: Apache-2.0
#include "link/linkerrors.h"

// Maps result codes to fixed texts, string literals that the caller must not free. RS-232 codes
// are matched one by one, while TCP codes index a table; both functions fall back to a general
// text for a code they do not list, so neither returns null.
const char* RS232ErrorText(int code) {
    switch (code) {
    case -1:
        return "Unknown system error";
    case -2:
        return "Invalid port number";
    case -3:
        return "Port is not open";
    case -4:
        return "Unknown I/0 error";
    case -6:
        return "No serial port found";
    case -7:
        return "Cannot open port";
    case -99:
        return "Timeout";
    default:
        return "RS-232 error!";
    }
}

const char* TCPErrorText(int code) {
    // Three of them end in a blank; operators' screenshots and manuals show them that way.
    static const char* const texts[] = {
        "UnableToRegisterService",
        "UnableToEstablishConnection",
        "ExistingServer",
        "FailedToConnect",
        "ServerNotRegistered",
        "TooManyConversations",
        "ReadFailed",
        "WriteFailed",
        "InvalidParameter",
        "OutOfMemory",
        "TimeOutError ",
        "NoConnectionEstablished ",
        "GeneralIOErr",
        "ConnectionClosed",
        "UnableToLoadWinsockDLL",
        "IncorrectWinsockDLLVersion",
        "NetworkSubsystemNotReady ",
        "ConnectionsStillOpen",
        "DisconnectPending",
        "InfoNotAvailable",
    };
    // -1 picks entry 0 and -20 entry 19, the last. The range check keeps every other code out of
    // the table, whose order must follow the codes.
    if (code <= -1 && code >= -20) return texts[-code - 1];
    return "Connection to server failed";
}
