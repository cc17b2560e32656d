#include "link/codec.h"
#include "link/linkstate.h"
#include "link/transport.h"
#include "rte/core/fileutil.h"
#include "rte/eventloop.h"
#include "rte/rs232.h"
#include "rte/tcpclient.h"

#include <algorithm>

namespace {

// Between two looks at the input queue without serving events: short enough that an answer is
// taken within a millisecond of its last byte, long enough not to keep a core busy.
constexpr int kSerialLookPauseMs = 1;
// After the expected count is in the queue, the line is watched this much longer: bytes still
// coming right behind it (junk sent before the answer, a longer answer) make the answer too long
// instead of being taken as its end. Some three byte times at 19200 baud.
constexpr int kSerialSettleMs = 2;
// A wait looks at its answer once more just past its limit and ends there, instead of sleeping on
// to the next wake-up of the event loop (up to a slice later).
constexpr double kLastLookSeconds = 0.001;

char* WriteBuf() {
    return reinterpret_cast<char*>(linkBuffers.szWriteBuf);
}
char* ReadBuf() {
    return reinterpret_cast<char*>(linkBuffers.szReadBuf);
}

void SendAndAwaitSerial(int responseLength, double waitLimitSeconds, bool servicesEvents) {
    LinkExchange& x = linkExchange;
    const int port = linkSettings.comport;
    x.nBytesW = static_cast<int16_t>(ComWrt(port, WriteBuf(), static_cast<int>(kFrameBytes)));
    if (responseLength == 0) return;
    if (x.nBytesW < 0 && LinkClosed()) {
        // The device went away under the write: nothing can come back.
        x.dataSize = 0;
        x.bytesToRead = responseLength;
        return;
    }

    x.tstart = Timer();
    // A negative queue length is a port that closed meanwhile: the wait ends at once.
    auto look = [&] {
        x.dataSize = GetInQLen(port);
        x.tdiff = Timer() - x.tstart;
        return x.tdiff > waitLimitSeconds || x.dataSize >= responseLength || x.dataSize < 0;
    };
    if (servicesEvents) {
        // Blocks in the event loop between looks; serial input wakes it at once, the limit too.
        WaitFor(look, waitLimitSeconds + kLastLookSeconds);
    } else {
        while (!look())
            Sleep(kSerialLookPauseMs);
    }
    if (x.dataSize >= responseLength) {
        Sleep(kSerialSettleMs);
        x.dataSize = GetInQLen(port);
    }
    if (x.dataSize < 0) x.dataSize = 0;
    // Everything queued is read, also more than expected, but never more than the buffer holds.
    const int queued = std::clamp(x.dataSize, 0, static_cast<int>(kLinkBufSize));
    if (queued > 0) {
        // Bytes that could not be read are not in the buffer: they must not count as received.
        const int got = ComRd(port, ReadBuf(), queued);
        if (got < queued) x.dataSize = std::max(got, 0);
    }
    x.bytesToRead = responseLength - x.dataSize;
}

void DropConversation() {
    DisconnectFromTCPServer(linkTransport.g_hconversation);
    linkTransport.g_hconversation = 0;
    linkTransport.tcpcon = 0;
}

void SendAndAwaitTcp(int responseLength, double waitLimitSeconds, unsigned writeTimeoutMs) {
    LinkExchange& x = linkExchange;
    if (responseLength > 0) {
        // Before the frame leaves, so that an answer arriving during the write is counted.
        x.bytesToRead = responseLength;
        x.dataSize = responseLength;
    }
    x.nBytesW = static_cast<int16_t>(ClientTCPWrite(linkTransport.g_hconversation, WriteBuf(),
                                                    static_cast<unsigned>(kFrameBytes), writeTimeoutMs));
    // A write refused by a reset or closed connection: the conversation is over, whether or not its
    // disconnect event has been served yet.
    if (x.nBytesW == kTCP_WriteFailed || x.nBytesW == kTCP_ConnectionClosed) DropConversation();
    if (responseLength == 0) return;
    // A request that did not leave gets no answer; a connection that is gone gets none either.
    if (x.nBytesW < 0) return;

    x.tstart = Timer();
    // ClientTCPCB runs inside this wait and counts bytesToRead down; a disconnect ends it too.
    WaitFor(
        [&] {
            x.tdiff = Timer() - x.tstart;
            return x.bytesToRead <= 0 || x.tdiff > waitLimitSeconds || linkTransport.g_hconversation == 0;
        },
        waitLimitSeconds + kLastLookSeconds);
}

} // namespace

void SendAndAwait(int responseLength, double waitLimitSeconds, unsigned tcpWriteTimeoutMs,
                  bool serialWaitServicesEvents) {
    if (responseLength < 0 || responseLength > static_cast<int>(kLinkBufSize)) {
        // No answer of that size fits the receive buffer: fail without sending.
        linkExchange.bytesToRead = responseLength;
        return;
    }
    if (LinkClosed()) {
        // Nothing to write to: fail at once rather than wait out the limit.
        linkExchange.nBytesW = static_cast<int16_t>(linkSettings.comprotocol == PROTOCOL_TCPIP
                                                        ? int{kTCP_NoConnectionEstablished}
                                                        : int{RS_PORT_NOT_OPEN});
        linkExchange.dataSize = 0;
        linkExchange.bytesToRead = responseLength;
        return;
    }
    if (linkSettings.comprotocol == PROTOCOL_TCPIP)
        SendAndAwaitTcp(responseLength, waitLimitSeconds, tcpWriteTimeoutMs);
    else if (linkSettings.comprotocol == PROTOCOL_RS232)
        SendAndAwaitSerial(responseLength, waitLimitSeconds, serialWaitServicesEvents);
    else
        linkExchange.bytesToRead = responseLength; // no transport: nothing can arrive
}

void ShutdownLink() {
    CloseCom(linkSettings.comport);
    if (linkTransport.tcpcon > 0) {
        DisconnectFromTCPServer(linkTransport.g_hconversation);
        linkTransport.g_hconversation = 0;
        linkTransport.tcpcon = 0;
    }
}
