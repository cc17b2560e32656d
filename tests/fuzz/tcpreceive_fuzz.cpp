// SPDX-License-Identifier: Apache-2.0
// The session's TCP receive path on arbitrary answers cut into arbitrary segments: a peer in this
// process answers each request with the segments, each its own write, and one exchange gathers
// them (or the first of them, a pause, and the rest). Whatever arrives, the exchange ends and its
// result is what the bytes sent allow (receivefuzz.h).
#include "link/codec.h"
#include "link/sensorsession.h"
#include "receivefuzz.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdlib>

namespace {

struct Peer {
    QTcpServer server;
    QTcpSocket* socket = nullptr;
    SensorSession session;
    fuzz::Input answer; // to the next request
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
            fuzz::SendPieces(p->socket, p->answer, [p](const QByteArray& s) {
                p->socket->write(s);
                p->socket->flush();
            });
        });
        return p;
    }();
    return *peer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Peer& peer = Connected();
    peer.answer = fuzz::ReadInput(data, size, size);
    // Each input whose answer is short waits out the limit, so the limit is short.
    if (!fuzz::Gathers(peer.session, peer.answer, 0.02)) std::abort();
    return 0;
}
