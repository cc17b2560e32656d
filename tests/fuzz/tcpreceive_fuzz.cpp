// The session's TCP receive path on arbitrary answers cut into arbitrary segments: a peer in this
// process answers each request with the segments, each its own write, and one exchange gathers
// them. Whatever arrives, the exchange ends and its result is what the bytes sent allow (receivefuzz.h).
#include "link/codec.h"
#include "link/sensorsession.h"
#include "receivefuzz.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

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
        SensorLine a;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Peer& peer = Connected();
    const int length = fuzz::AnswerLength(data[0]);
    const std::vector<QByteArray> pieces = fuzz::Pieces(data + 1, size - 1, size);
    const QByteArray sent = std::accumulate(pieces.begin(), pieces.end(), QByteArray());
    // Each input whose answer is short waits out the limit, so the limit is short: it leaves the
    // answer, written by the peer as soon as the request is in, time for the few turns of the event
    // loop that pass it on. A machine busy enough to hold this process off for longer gets the same
    // input again with a limit no turn of the loop outlasts.
    for (const double limit : {0.02, 1.0}) {
        peer.segments = pieces;
        const bool sound = fuzz::Gathers(peer.session, length, sent, limit);
        peer.segments.clear();
        if (sound) return 0;
    }
    std::abort();
}
