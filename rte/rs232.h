// Serial ports addressed by COM port number. A number reaches a device through the settings file
// "comports.ini" in the program directory (lines "N=/dev/path"); a number without an entry uses the
// usual device of that number (/dev/ttyS<N-1> here, COM<N> on Windows).
#pragma once

#include "rte/core/comports.h"

#include <string>

// Results: bytes moved, 0 for success, or a negative code.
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

// Opens the port with the given line settings; deviceName empty means "by number".
int OpenComConfig(int port, const std::string& deviceName, long baudRate, int parity, int dataBits,
                  int stopBits, int inputQueueSize, int outputQueueSize);
int CloseCom(int port);
int SetComTime(int port, double timeoutSeconds);
int SetCTSMode(int port, int mode); // 0 = no hardware handshake
int FlushInQ(int port);
int FlushOutQ(int port);
int ComWrt(int port, const char* buffer, int count); // bytes written or a negative code
int GetInQLen(int port);                             // bytes waiting or a negative code
int ComRd(int port, char* buffer, int count);        // bytes read (waits up to the port's time-out)
bool IsComOpen(int port);                            // false also once the port's device failed

// Called from the event loop, once, for a port that was closed because its device hung up, failed or
// disappeared (a USB adapter pulled). The port counts as not open from then on: every call on it
// fails at once, and nothing polls the dead device.
using ComLostCallback = void (*)(int port);
void SetComLostCallback(ComLostCallback callback);
