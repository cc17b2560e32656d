// Opening the transports and the one send-and-await step every exchange is built from.
#pragma once

// Opens linkSettings.comport at 19200 8N1 without handshake; failure shows in the status display.
void InitRS232();
// Connects to linkSettings.ipBuf:portNum within 5 s; failure shows in a "TCP Client" popup.
void InitTCP_IP();
// The TCP client callback: gathers an awaited answer into szReadBuf, discards unasked bytes.
int ClientTCPCB(unsigned handle, int event, int error, void* callbackData);

// Sends the 36-byte frame of szWriteBuf over the chosen transport and, when responseLength > 0,
// waits until that many bytes are in szReadBuf from byte 0 or more than waitLimitSeconds passed.
// Outcome in linkExchange.bytesToRead: 0 = complete.
void SendAndAwait(int responseLength, double waitLimitSeconds, unsigned tcpWriteTimeoutMs,
                  bool serialWaitServicesEvents);

// The chosen transport is not open: it could not be opened, its device hung up or failed, or the
// server closed the connection. Exchanges then fail at once instead of waiting.
bool LinkClosed();
// Says so in the status display (the open error, or "INTERFACE CLOSED" after a loss); the first
// report of a loss also shows a popup (the serial device named).
void ReportLinkClosed();
// The status display says the interface is closed (when the loss is reported by its own popup).
void ShowLinkClosedStatus();

// Closes the serial port and an open TCP connection.
void ShutdownLink();
