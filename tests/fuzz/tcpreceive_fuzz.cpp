// The link's TCP receive path on arbitrary answers cut into arbitrary segments: a simulated peer in
// this process writes each segment as its own write, then one exchange gathers them. Whatever
// arrives, the exchange ends, the missing-byte count matches what was sent, and a complete answer is
// exactly the bytes sent, in order.
#include "link/codec.h"
#include "link/linkstate.h"
#include "link/transport.h"
#include "rte/eventloop.h"
#include "rte/popups/popups.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Popups are answered at once: a run must never wait for a user.
class SilentPopups : public PopupResponder {
public:
    void message(const std::string&, const std::string&) override {}
    int confirm(const std::string&, const std::string&) override { return 0; }
    int selectFile(const std::string&, const std::string&, const std::string&, const std::string&, int,
                   std::string&) override {
        return VAL_NO_FILE_SELECTED;
    }
};

// The answer lengths of the sensor's orders.
constexpr int kLengths[] = {static_cast<int>(kCalibBytes), static_cast<int>(kDataBytes),
                            static_cast<int>(kVersionBytes), static_cast<int>(kImageBytes)};

struct Peer {
    QTcpServer server;
    QTcpSocket* socket = nullptr;
};

Peer& Connected() {
    static Peer* peer = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_tcpreceive";
        static char* argv[] = {name, nullptr};
        InitRuntime(argc, argv);
        static SilentPopups popups;
        SetPopupResponder(&popups);
        auto* p = new Peer;
        if (!p->server.listen(QHostAddress::LocalHost, 0)) std::abort();
        linkSettings.comprotocol = PROTOCOL_TCPIP;
        std::strcpy(linkSettings.ipBuf, "127.0.0.1");
        linkSettings.portNum = p->server.serverPort();
        InitTCP_IP();
        if (linkTransport.tcpcon != 1 || !p->server.waitForNewConnection(2000)) std::abort();
        p->socket = p->server.nextPendingConnection();
        return p;
    }();
    return *peer;
}

// The peer sends the segments, then one exchange with the given wait limit gathers them; true when
// the missing-byte count matches what was sent and a complete answer is exactly the bytes sent.
bool GathersWhatWasSent(Peer& peer, int length, const uint8_t* data, std::size_t size, double limit) {
    // Segments: a length byte (0 ends the input early) and that many bytes.
    std::vector<uint8_t> sent;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t n = std::min<std::size_t>(data[at], size - at - 1);
        ++at;
        if (n == 0) break;
        peer.socket->write(reinterpret_cast<const char*>(data + at), static_cast<qint64>(n));
        peer.socket->waitForBytesWritten(1000);
        sent.insert(sent.end(), data + at, data + at + n);
        at += n;
    }
    // Everything has left before the exchange: what it gathers is exactly what was sent.
    FillTxBuf(ORDER_DATA, 0);
    SendAndAwait(length, limit, 1000, false);
    const int missing = length - static_cast<int>(sent.size());
    const bool gathered = linkExchange.bytesToRead == missing &&
                          (missing > 0 || std::memcmp(linkBuffers.szReadBuf, sent.data(),
                                                      static_cast<std::size_t>(length)) == 0);
    // The request reached the peer whole; nothing is left over for the next exchange.
    if (peer.socket->bytesAvailable() == 0) peer.socket->waitForReadyRead(100);
    peer.socket->readAll();
    linkExchange.bytesToRead = 0;
    DelayWithEvents(gathered ? 0.0 : 0.1); // bytes still on their way are discarded
    ProcessSystemEvents();
    return gathered;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Peer& peer = Connected();
    const int length = kLengths[data[0] % 4];
    // Each input whose answer is short waits out the limit, so the limit is short: it leaves the
    // bytes, all in this process's socket before the wait begins, time for the few turns of the
    // event loop that pass them on. A machine busy enough to hold this process off for longer gets
    // the same input again with a limit no turn of the loop outlasts.
    if (!GathersWhatWasSent(peer, length, data + 1, size - 1, 0.02) &&
        !GathersWhatWasSent(peer, length, data + 1, size - 1, 1.0))
        std::abort();
    return 0;
}
