// SPDX-License-Identifier: Apache-2.0
#include "link/linkerrors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the wording that RS232ErrorText and TCPErrorText give for a range of error codes. Both
// tests walk a table of code and text pairs and compare the characters, not the pointers. A
// mismatch prints its code and the loop goes on, so one run shows all wrong entries.
struct TextCase {
    int code;
    const char* text;
};

// The codes -5, -8 and -100 share one text, so a text alone does not identify its code.
TEST(ErrorTextsTest, serialOpenFailures) {
    for (TextCase c :
         {TextCase{-1, "Unknown system error"}, TextCase{-2, "Invalid port number"},
          TextCase{-3, "Port is not open"}, TextCase{-4, "Unknown I/0 error"}, TextCase{-5, "RS-232 error!"},
          TextCase{-6, "No serial port found"}, TextCase{-7, "Cannot open port"},
          TextCase{-8, "RS-232 error!"}, TextCase{-99, "Timeout"}, TextCase{-100, "RS-232 error!"}})
        EXPECT_STREQ(RS232ErrorText(c.code), c.text) << c.code;
}

// The blank at the end of some texts counts in the comparison: "TimeOutError" without it would
// fail for -11.
TEST(ErrorTextsTest, tcpConnectFailuresKeepTheirTrailingBlanks) {
    for (TextCase c :
         {TextCase{-1, "UnableToRegisterService"}, TextCase{-2, "UnableToEstablishConnection"},
          TextCase{-4, "FailedToConnect"}, TextCase{-9, "InvalidParameter"}, TextCase{-11, "TimeOutError "},
          TextCase{-12, "NoConnectionEstablished "}, TextCase{-14, "ConnectionClosed"},
          TextCase{-17, "NetworkSubsystemNotReady "}, TextCase{-20, "InfoNotAvailable"},
          TextCase{-21, "Connection to server failed"}, TextCase{-99, "Connection to server failed"}})
        EXPECT_STREQ(TCPErrorText(c.code), c.text) << c.code;
}

} // namespace
