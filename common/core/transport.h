// The program's one sensor session: opening its line from the link settings, and the one
// send-and-await step every exchange of the program is built from, as a wait in the event loop on
// that session.
#pragma once

#include "link/framestream.h"
#include "link/sensorsession.h"

#include <functional>

// The session of this program (created on first use).
SensorSession& ProgramSession();

// Opens linkSettings.comport at the sensor's own rate (19200) 8N1 without handshake; failure shows in
// the status display.
void InitRS232();
// Connects to linkSettings.ipBuf:portNum within 5 s; failure shows in a "TCP Client" popup.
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

// The chosen line is not open: it could not be opened, its device hung up or failed, or the
// server closed the connection. Exchanges then fail at once instead of waiting.
bool LinkClosed();
// Says so in the status display (the open error, or "INTERFACE CLOSED" after a loss); the first
// report of a loss also shows a popup (the serial device named).
void ReportLinkClosed();
// The status display says the interface is closed (when the loss is reported by its own popup).
void ShowLinkClosedStatus();

// Closes the line; no report follows.
void ShutdownLink();

// The line the program had open, while something else uses its device for a while (the search for
// a sensor opens every port in turn).
struct HeldLine {
    bool open = false;
    SensorLine address;
};
// Closes the line as ShutdownLink does and says what was open.
HeldLine ReleaseLink();
// Opens a released line again, without a popup. True when it is open again (or none was open);
// false when it could not be opened: the status display then says why, and exchanges fail at once.
bool RestoreLink(const HeldLine& line);
