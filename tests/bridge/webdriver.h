// SPDX-License-Identifier: Apache-2.0
// A small WebDriver client for the page tests: chromedriver (Debian's chromium-driver) on a free
// port, one session of headless Chromium, and the few commands the tests need.
#pragma once

#include "bridgetestsupport.h"
#include "httptestsupport.h"

#include <QJsonArray>
#include <QJsonObject>

namespace hue3::bridgetest {

// Starts chromedriver as a child process on a free port, opens one Chromium session through its
// HTTP interface and runs page commands in it. start() must succeed before open(), run() or
// screenshot(), because the session id it obtains is part of the address of their commands.
// Answers are JSON with the result under "value". Only start() sets error(). The destructor ends
// the session and then the process.
class WebDriver {
public:
    // False with the reason in error().
    bool start(int width, int height) {
        port_ = FreePort();
        // Puts the driver's error output into the text that readAll() adds to a failure.
        driver_.setProcessChannelMode(QProcess::MergedChannels);
        driver_.start("chromedriver", {QString("--port=%1").arg(port_)});
        if (!driver_.waitForStarted(5000)) return fail("chromedriver did not start");
        // A started process may not be listening yet, so its status is polled for up to 10
        // seconds.
        if (!WaitUntil([&] { return HttpGet(url("/status")).json()["value"]["ready"].toBool(); }, 10))
            return fail("chromedriver not ready: " + driver_.readAll());
        // Scale factor 1 makes one CSS pixel one pixel of the screenshot.
        QJsonObject chrome{{"binary", "/usr/bin/chromium"},
                           {"args", QJsonArray{"--headless", "--no-sandbox", "--disable-gpu",
                                               "--disable-dev-shm-usage", "--force-device-scale-factor=1",
                                               QString("--window-size=%1,%2").arg(width).arg(height)}}};
        QJsonObject caps{
            {"capabilities", QJsonObject{{"alwaysMatch", QJsonObject{{"goog:chromeOptions", chrome}}}}}};
        const HttpAnswer a = HttpCall("POST", url("/session"), QJsonDocument(caps).toJson());
        session_ = a.json()["value"]["sessionId"].toString();
        if (session_.isEmpty()) return fail("no session: " + a.body);
        return true;
    }
    // The session is deleted while the driver still answers, which closes its browser; the driver
    // then has 5 seconds to end before it is killed.
    ~WebDriver() {
        if (!session_.isEmpty()) HttpCall("DELETE", url("/session/" + session_));
        driver_.terminate();
        if (!driver_.waitForFinished(5000)) driver_.kill();
    }

    bool open(const QString& page) {
        return command("POST", "/url", QJsonObject{{"url", page}}).status == 200;
    }
    // The value the script returns (its body of a function).
    QJsonValue run(const QString& script) {
        // Without a return statement in the script the value is null.
        return command("POST", "/execute/sync", QJsonObject{{"script", script}, {"args", QJsonArray{}}})
            .json()["value"];
    }
    // The window as PNG.
    QByteArray screenshot() {
        return QByteArray::fromBase64(command("GET", "/screenshot").json()["value"].toString().toLatin1());
    }
    const QByteArray& error() const { return error_; }

private:
    QString url(const QString& path) const { return QString("http://127.0.0.1:%1%2").arg(port_).arg(path); }
    HttpAnswer command(const QByteArray& method, const QString& path, const QJsonObject& body = {}) {
        return HttpCall(method, url("/session/" + session_ + path),
                        body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson());
    }
    bool fail(const QByteArray& why) {
        error_ = why;
        return false;
    }

    QProcess driver_;
    int port_ = 0;
    QString session_;
    QByteArray error_;
};

} // namespace hue3::bridgetest
