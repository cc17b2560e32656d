// SPDX-License-Identifier: Apache-2.0
// The program's sensor sessions, one per kind of line: opening a line from the link settings, and the
// one send-and-await step every exchange of the program is built from, as a wait in the event loop on
// the session of the protocol in force (comprotocol), whether its line is open or not.
#pragma once

#include "link/framestream.h"
#include "link/sensorsession.h"

#include <functional>

// The session of the protocol in force (created on first use).
SensorSession& ProgramSession();

// Opens linkSettings.comport at the sensor's own rate (19200) 8N1 without handshake; failure shows in
// the status display.
void InitRS232();
// Connects to linkSettings.ipBuf:portNum within 5 s, dropping the previous TCP connection first;
// failure shows in a "TCP Client" popup. Keys and clicks wait until the connect is over.
void InitTCP_IP();

// Sends the 36-byte frame of szWriteBuf and, when responseLength > 0, waits until that many bytes
// are in szReadBuf from byte 0 or more than waitLimitSeconds passed. Outcome in linkExchange:
// bytesToRead 0 = complete. Without serialWaitServicesEvents the wait on a serial line takes no
// user input (the window is not operated meanwhile).
void SendAndAwait(int responseLength, double waitLimitSeconds, unsigned tcpWriteTimeoutMs,
                  bool serialWaitServicesEvents);
// The same for the next frame of a stream on the program's session, its wait serving the window; the
// stream says whether the frame can be shown at once or only once the next one came.
void SendAndAwaitStreamFrame(FrameStream& stream, int responseLength, double waitLimitSeconds,
                             unsigned tcpWriteTimeoutMs);
// The stream ended: true when its last frame stood (the line stayed clean behind it and is open).
bool AwaitStreamEnd(FrameStream& stream);

// Waits in the event loop until a transaction started by start() on the program's session calls
// back, and returns its result; linkExchange and szReadBuf take its outcome and answer.
ExchangeResult AwaitExchange(const std::function<void(SensorSession::Done)>& start, bool userInput = true);

// The chosen line is not open: it was never opened or could not be, its device hung up or failed,
// or the server closed the connection. Exchanges then fail at once instead of waiting.
bool LinkClosed();
// Says so in the status display (the open error, or "INTERFACE CLOSED" after a loss); the first
// report of a loss also shows a popup (the serial device named).
void ReportLinkClosed();
// The popup of the chosen line's loss ("Server has closed connection!"), when it went away and that
// was not reported yet; an exchange that failed for it reports its own time-out after this.
void ReportLineLoss();
// The status display says the interface is closed (when the loss is reported by its own popup).
void ShowLinkClosedStatus();

// Closes every line of the program (shutdown); no report follows.
void ShutdownLink();
// Closes the serial line only; a TCP connection stays.
void CloseSerialLine();

// The line the program had open, while something else uses its device for a while (the search for
// a sensor opens every port in turn).
struct HeldLine {
    bool open = false;
    SensorLine address;
};
// Closes the chosen line (no report follows) and says what was open.
HeldLine ReleaseLink();
// Opens a released line again, without a popup. True when it is open again (or none was open);
// false when it could not be opened: the status display then says why, and exchanges fail at once.
bool RestoreLink(const HeldLine& line);
