// TCP client conversations. Data-ready and disconnect events reach the client callback from the
// event loop (RunUserInterface or ProcessSystemEvents), never from another thread.
#pragma once

#include <string>

enum { TCP_CONNECT = 1, TCP_DISCONNECT = 2, TCP_DATAREADY = 3 };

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

using tcpFuncPtr = int (*)(unsigned handle, int event, int error, void* callbackData);

// Connects within timeoutMs; sets handle (> 0) and returns 0, or returns a negative code.
int ConnectToTCPServer(unsigned& handle, unsigned portNumber, const std::string& serverHostName,
                       tcpFuncPtr callback, void* callbackData, unsigned timeoutMs);
int DisconnectFromTCPServer(unsigned handle);
// Bytes written or a negative code; waits up to timeoutMs for the bytes to leave.
int ClientTCPWrite(unsigned handle, const void* data, unsigned size, unsigned timeoutMs);
// Bytes read (at most size) or a negative code; waits up to timeoutMs for the first byte.
int ClientTCPRead(unsigned handle, void* buffer, unsigned size, unsigned timeoutMs);
