#include "link/codec.h"
#include "link/errortexts.h"
#include "link/linkstate.h"
#include "link/transport.h"
#include "rte/core/fileutil.h"
#include "rte/eventloop.h"
#include "rte/popups/popups.h"
#include "rte/tcpclient.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
constexpr unsigned kConnectTimeoutMs = 5000;
constexpr unsigned kReadTimeoutMs = 5000;
// How long after the last frame of a parameter send a close by the server counts as cutting it off:
// the time the sensor is given to take the set.
constexpr double kSendSettleSeconds = 0.5;

// Bytes nobody waits for: read one piece and drop it (the client layer calls again while more is
// left).
void DiscardUnasked(unsigned handle) {
    static unsigned char scratch[kLinkBufSize];
    ClientTCPRead(handle, scratch, sizeof scratch, kReadTimeoutMs);
}

// Bytes already there behind a complete answer make it too long, as on the serial line: junk sent
// before the real answer (a sensor resetting, a wrong device) must not pass as the answer. They are
// read and dropped, and bytesToRead goes negative.
void CountSurplus(unsigned handle) {
    static unsigned char scratch[kLinkBufSize];
    for (;;) {
        const int n = ClientTCPRead(handle, scratch, sizeof scratch, 0);
        if (n <= 0) return;
        linkExchange.bytesToRead -= n;
    }
}

// Reads the awaited answer in order from byte 0 of szReadBuf; never more than it still misses.
void GatherAnswer(unsigned handle) {
    LinkExchange& x = linkExchange;
    while (x.bytesToRead > 0) {
        // Only counts that describe a place inside the receive buffer are used.
        if (x.dataSize <= 0 || x.dataSize > static_cast<int32_t>(kLinkBufSize) || x.bytesToRead > x.dataSize)
            return;
        const int32_t asked = x.bytesToRead;
        x.bytesRead = ClientTCPRead(handle, linkBuffers.szReadBuf + (x.dataSize - x.bytesToRead),
                                    static_cast<unsigned>(asked), kReadTimeoutMs);
        if (x.bytesRead <= 0) return;
        x.bytesToRead -= x.bytesRead;
        // Everything that had arrived is taken; the rest comes with its own data-ready event, so
        // a short answer never holds the exchange in a read beyond its wait limit.
        if (x.bytesRead < asked) return;
        if (x.bytesToRead == 0) CountSurplus(handle);
        if (linkHooks.eventsBetweenTcpReads) ProcessSystemEvents();
    }
}

// The address text, also when the settings filled every byte of ipBuf.
std::string ServerAddress() {
    return std::string(linkSettings.ipBuf, strnlen(linkSettings.ipBuf, sizeof linkSettings.ipBuf));
}

} // namespace

int ClientTCPCB(unsigned handle, int event, int /*error*/, void* /*callbackData*/) {
    switch (event) {
    case TCP_DISCONNECT: {
        linkTransport.g_hconversation = 0;
        linkTransport.tcpcon = 0;
        linkTransport.lossReported = true;
        ShowLinkClosedStatus();
        // Frames of a parameter send may still have been on their way: say that the set may not
        // have reached the sensor whole.
        const bool sendCutOff =
            linkExchange.lastSendAt >= 0.0 && Timer() - linkExchange.lastSendAt < kSendSettleSeconds;
        MessagePopup("TCP Client", sendCutOff
                                       ? "Server has closed connection! \n The parameters were not all sent."
                                       : "Server has closed connection!");
        break;
    }
    case TCP_DATAREADY:
        if (linkExchange.bytesToRead <= 0)
            DiscardUnasked(handle);
        else
            GatherAnswer(handle);
        break;
    default:
        break;
    }
    return 0;
}

void InitTCP_IP() {
    if (linkTransport.tcpcon > 0) {
        DisconnectFromTCPServer(linkTransport.g_hconversation);
        linkTransport.g_hconversation = 0;
        linkTransport.tcpcon = 0;
    }
    linkHooks.setWaitCursor(1);
    linkTransport.ret = static_cast<int16_t>(
        ConnectToTCPServer(linkTransport.g_hconversation, static_cast<unsigned>(linkSettings.portNum),
                           ServerAddress(), ClientTCPCB, nullptr, kConnectTimeoutMs));
    linkHooks.setWaitCursor(0);
    if (linkTransport.ret < 0) {
        std::snprintf(linkTransport.szStatus, sizeof linkTransport.szStatus, "%s",
                      TCPErrorText(linkTransport.ret));
        MessagePopup("TCP Client", linkTransport.szStatus);
        linkTransport.tcpcon = 0;
        return;
    }
    linkTransport.tcpcon = 1;
    linkTransport.lossReported = false;
}
