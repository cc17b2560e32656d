// State of the sensor link between the transports and the exchanges, and the hooks through which
// the link reaches the program's panels without knowing them.
#pragma once

#include <cstdint>

enum : int16_t { PROTOCOL_RS232 = 0, PROTOCOL_TCPIP = 1 };

// Connection settings, written by the connection setup before a transport is opened.
struct LinkSettings {
    int16_t comprotocol = PROTOCOL_RS232;
    uint16_t comport = 1;
    char ipBuf[256] = {};
    int portNum = 0;
};

// Transport state: the open TCP conversation and the outcome of the last open or connect.
struct LinkTransport {
    unsigned g_hconversation = 0; // 0 after the server closed the connection
    uint16_t tcpcon = 0;          // 1 while a TCP connection is believed open
    int16_t ret = 0;
    char szStatus[64] = {};
    bool lossReported = false; // the loss of the open transport was reported (once per opening)
};

// State of the running exchange, shared by the send-and-await step and the TCP client callback.
struct LinkExchange {
    int32_t dataSize = 0;    // RS-232: bytes found in the input queue; TCP: expected length
    int32_t bytesToRead = 0; // bytes still missing; 0 = complete, negative = too many (RS-232)
    int32_t bytesRead = 0;   // result of the last TCP read
    int16_t nBytesW = 0;     // result of the last frame write
    double tstart = 0.0;
    double tdiff = 0.0;
    double lastSendAt = -1.0; // Timer() when the last frame without an answer was written
};

// What the program lets the link do to its panels. Defaults do nothing, so the link runs in tools
// and tests without any panel.
struct LinkHooks {
    void (*showStatus)(const char* text) = [](const char*) {}; // status display of the main panel
    void (*stopPolling)() = [] {};                             // clear the run flags of every polling loop
    void (*setWaitCursor)(int on) = [](int) {};
    // After each frame of a send that was written whole (order, row or 0): lets a test act between
    // two frames, as a device pulled mid-send does.
    void (*frameWritten)(uint16_t order, uint16_t index) = [](uint16_t, uint16_t) {};
    // The operator program lets panels live between the reads of one TCP answer; the calibration
    // tool does not.
    bool eventsBetweenTcpReads = true;
};

extern LinkSettings linkSettings;
extern LinkTransport linkTransport;
extern LinkExchange linkExchange;
extern LinkHooks linkHooks;
