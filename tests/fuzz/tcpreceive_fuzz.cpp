// The session's TCP receive path on arbitrary answers cut into arbitrary segments: a peer in this
// process answers each request with the segments, each its own write, and one exchange gathers
// them. Whatever arrives, the exchange ends, the missing-byte count matches what was sent, and a
// complete answer is exactly the bytes sent, in order.
#include "common/core/linkstate.h"
#include "common/core/transport.h"
#include "link/codec.h"
#include "link/sensorsession.h"
#include "rte/core/popups.h"
#include "rte/eventloop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The answer lengths of the sensor's orders.
constexpr int kLengths[] = {static_cast<int>(kCalibBytes), static_cast<int>(kDataBytes),
                            static_cast<int>(kVersionBytes), static_cast<int>(kImageBytes)};

struct Peer {
    QTcpServer server;
    QTcpSocket* socket = nullptr;
    SensorSession session;
    std::vector<QByteArray> segments; // the answer to the next request
    QByteArray request;
};

Peer& Connected() {
    static Peer* peer = [] {
        static int argc = 1;
        static char name[] = "fuzz_tcpreceive";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        auto* p = new Peer;
        if (!p->server.listen(QHostAddress::LocalHost, 0)) std::abort();
        LineSpec a;
        a.host = "127.0.0.1";
        a.port = p->server.serverPort();
        bool opened = false;
        QObject::connect(&p->session, &SensorSession::opened, [&opened](int code) {
            if (code != 0) std::abort();
            opened = true;
        });
        p->session.open(a, 2000);
        QEventLoop loop;
        while (!opened || !p->server.hasPendingConnections())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        p->socket = p->server.nextPendingConnection();
        // Each segment leaves at once, as a sensor's writes do, not held back for an acknowledgement.
        p->socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Once a whole request is in, the answer goes out in its pieces.
        QObject::connect(p->socket, &QTcpSocket::readyRead, [p] {
            p->request += p->socket->readAll();
            if (p->request.size() < static_cast<int>(kFrameBytes)) return;
            p->request.clear();
            for (const QByteArray& s : p->segments) {
                p->socket->write(s);
                p->socket->flush();
            }
            p->segments.clear();
        });
        return p;
    }();
    return *peer;
}

// True when the missing-byte count matches what was sent and a complete answer is exactly the
// bytes sent.
bool GathersWhatWasSent(Peer& peer, int length, const uint8_t* data, std::size_t size, double limit) {
    // Segments: a length byte (0 ends the input early) and that many bytes.
    QByteArray sent;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t n = std::min<std::size_t>(data[at], size - at - 1);
        ++at;
        if (n == 0) break;
        peer.segments.emplace_back(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(n));
        sent.append(peer.segments.back());
        at += n;
    }
    unsigned char frame[kFrameBytes] = {};
    ExchangeRequest r;
    r.frame = QByteArray(reinterpret_cast<const char*>(frame), static_cast<int>(kFrameBytes));
    r.answerBytes = length;
    r.limitSeconds = limit;
    bool done = false;
    ExchangeResult result;
    QEventLoop loop;
    peer.session.exchange(r, [&](const ExchangeResult& x) {
        result = x;
        done = true;
        loop.quit();
    });
    if (!done) loop.exec();
    const int missing = length - static_cast<int>(sent.size());
    const bool gathered = result.missing() == missing && (missing > 0 || result.answer == sent.left(length));
    // Bytes still on their way are not the next answer.
    QTimer::singleShot(gathered ? 0 : 50, &loop, &QEventLoop::quit);
    loop.exec();
    peer.segments.clear();
    return gathered;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Peer& peer = Connected();
    const int length = kLengths[data[0] % 4];
    // Each input whose answer is short waits out the limit, so the limit is short: it leaves the
    // answer, written by the peer as soon as the request is in, time for the few turns of the event
    // loop that pass it on. A machine busy enough to hold this process off for longer gets the same
    // input again with a limit no turn of the loop outlasts.
    if (!GathersWhatWasSent(peer, length, data + 1, size - 1, 0.02) &&
        !GathersWhatWasSent(peer, length, data + 1, size - 1, 1.0))
        std::abort();
    return 0;
}
