#include "link/codec.h"
#include "link/errortexts.h"
#include "link/linkstate.h"
#include "link/transport.h"
#include "rte/eventloop.h"
#include "rte/popups.h"
#include "rte/tcpclient.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
constexpr unsigned kConnectTimeoutMs = 5000;
constexpr unsigned kReadTimeoutMs = 5000;

// Bytes nobody waits for: read one piece and drop it (the client layer calls again while more is
// left).
void DiscardUnasked(unsigned handle) {
    static unsigned char scratch[kLinkBufSize];
    ClientTCPRead(handle, scratch, sizeof scratch, kReadTimeoutMs);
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
    case TCP_DISCONNECT:
        MessagePopup("TCP Client", "Server has closed connection!");
        linkTransport.g_hconversation = 0;
        linkTransport.tcpcon = 0;
        break;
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
}
