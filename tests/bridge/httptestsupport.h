// SPDX-License-Identifier: Apache-2.0
// A plain HTTP client for the bridge tests (QNetworkAccessManager, waited for in the event loop): the
// bridge's endpoint and the browser driver's WebDriver are both reached through it.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTimer>

namespace hue3::bridgetest {

struct HttpAnswer {
    int status = 0; // 0: no answer in time
    QByteArray type;
    QByteArray body;
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
};

inline HttpAnswer HttpCall(const QByteArray& method, const QString& url, const QByteArray& body = {},
                           int timeoutMs = 30000) {
    static QNetworkAccessManager* net = new QNetworkAccessManager; // one for the whole test program
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(timeoutMs);
    if (!body.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = net->sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    HttpAnswer a;
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    a.body = reply->readAll();
    reply->deleteLater();
    return a;
}

inline HttpAnswer HttpGet(const QString& url) {
    return HttpCall("GET", url);
}

// The status line and headers of the answer to request, sent as written (no client to tidy its path
// or method); empty when none came within timeoutMs.
inline QByteArray RawHttp(int port, const QByteArray& request, int timeoutMs = 5000) {
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", static_cast<quint16>(port));
    if (!socket.waitForConnected(timeoutMs)) return {};
    socket.write(request);
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (!answer.contains("\r\n\r\n") && clock.elapsed() < timeoutMs &&
           socket.waitForReadyRead(static_cast<int>(timeoutMs - clock.elapsed())))
        answer += socket.readAll();
    return answer.left(answer.indexOf("\r\n\r\n"));
}

inline QByteArray HttpSection(int port) {
    return "[http]\nport = " + QByteArray::number(port) + "\n";
}

} // namespace hue3::bridgetest
