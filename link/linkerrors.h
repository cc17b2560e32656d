// SPDX-License-Identifier: Apache-2.0
// The result codes of opening a line and of moving bytes on it, and the texts the user sees for
// them. Negative codes are errors; the TCP and RS-232 ranges are those the operator manuals list.
#pragma once

// RS-232
enum {
    RS_UNKNOWN_SYS_ERROR = -1,
    RS_INVALID_PORT_NUM = -2,
    RS_PORT_NOT_OPEN = -3,
    RS_UNKNOWN_IO_ERROR = -4,
    RS_INTERNAL_ERROR = -5,
    RS_NO_PORT_FOUND = -6,
    RS_CANNOT_OPEN_PORT = -7,
    RS_TIMEOUT = -99,
};

// TCP/IP
enum {
    kTCP_UnableToRegisterService = -1,
    kTCP_UnableToEstablishConnection = -2,
    kTCP_ExistingServer = -3,
    kTCP_FailedToConnect = -4,
    kTCP_ServerNotRegistered = -5,
    kTCP_TooManyConversations = -6,
    kTCP_ReadFailed = -7,
    kTCP_WriteFailed = -8,
    kTCP_InvalidParameter = -9,
    kTCP_OutOfMemory = -10,
    kTCP_TimeOutErr = -11,
    kTCP_NoConnectionEstablished = -12,
    kTCP_GeneralIOErr = -13,
    kTCP_ConnectionClosed = -14,
};

const char* RS232ErrorText(int code);
const char* TCPErrorText(int code);
