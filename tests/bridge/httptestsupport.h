// SPDX-License-Identifier: Apache-2.0
// A plain HTTP client for the bridge tests (QNetworkAccessManager, waited for in the event loop): the
// bridge's endpoint and the browser driver's WebDriver are both reached through it.
#pragma once

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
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

inline QByteArray HttpSection(int port) {
    return "[http]\nport = " + QByteArray::number(port) + "\n";
}

} // namespace hue3::bridgetest
