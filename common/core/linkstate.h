// SPDX-License-Identifier: Apache-2.0
// The program's side of its one sensor link: the settings of the line, the outcome of the last open
// and exchange, and the hooks through which the link reaches the program's panels without knowing
// them.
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

// The outcome of the last open or connect of the program's line.
struct LinkTransport {
    int16_t ret = 0;
    char szStatus[64] = {};
    bool lossReported = false; // the loss of the open line was reported (once per opening)
};

// The outcome of the program's last exchange, as the sensor calls read it.
struct LinkExchange {
    int32_t dataSize = 0;     // bytes that arrived for the answer (also beyond it)
    int32_t bytesToRead = 0;  // bytes still missing; 0 = complete, negative = too many
    int16_t nBytesW = 0;      // request bytes written, or a negative code
    double tstart = 0.0;      // Timer() when the exchange started
    double tdiff = 0.0;       // how long it took
    double lastSendAt = -1.0; // Timer() when the last frame without an answer was written
    int32_t strayBytes = 0;   // bytes found in the line before the request: in a stream of frames
                              // the frame before it is suspect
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
};
