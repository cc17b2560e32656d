// SPDX-License-Identifier: Apache-2.0
#include "bridge/httpendpoint.h"

#include "bridge/bridgelog.h"
#include "rte/core/datafiles.h"
#include "rte/core/fileutil.h"

#include <QDir>
#include <QFileInfo>
#include <QHttpServerResponse>
#include <QTcpServer>

#include <cmath>

namespace {

constexpr int kRateMs = 1000;
constexpr int kSensorsFreshMs = 250;

// The installed copy's page, else the source tree's (a build-tree run).
QString FindPageDir() {
    const QString installed = QString::fromStdString(InstalledDataDir(GetProjectDir())) + "/www";
    if (QFileInfo(installed).isDir()) return installed;
    return QStringLiteral(HUE3_PAGE_SOURCE_DIR);
}

QHttpServerResponse Answer(const char* type, QByteArray body,
                           QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok) {
    QHttpServerResponse r(QByteArray(type), std::move(body), status);
    r.setHeader("Cache-Control", "no-store"); // always the state of now
    return r;
}

} // namespace

HttpEndpoint::HttpEndpoint(const HttpConfig& config, const BridgeSensors& sensors,
                           const BridgeOutputs& outputs, QObject* parent)
    : QObject(parent), config_(config), sensors_(sensors), outputs_(outputs), pageDir_(FindPageDir()) {
    using Method = QHttpServerRequest::Method;
    server_.route("/health", Method::Get, [this] {
        std::string reason;
        const bool healthy = BridgeHealthy(sensors_, outputs_, reason);
        return Answer("application/json", HealthJson(sensors_, outputs_),
                      healthy ? QHttpServerResponse::StatusCode::Ok
                              : QHttpServerResponse::StatusCode::ServiceUnavailable);
    });
    server_.route("/metrics", Method::Get, [this] {
        return Answer("text/plain; version=0.0.4; charset=utf-8",
                      QByteArray::fromStdString(MetricsText(sensors_, outputs_)));
    });
    server_.route("/api/sensors", Method::Get, [this] { return Answer("application/json", sensorsJson()); });
    server_.route("/", Method::Get, [this] { return pageFile("index.html"); });
    server_.route("/<arg>", Method::Get, [this](const QString& name) { return pageFile(name); });

    rates_.assign(sensors_.size(), 0.0);
    rateSeqs_.assign(sensors_.size(), 0);
    connect(&rateTimer_, &QTimer::timeout, this, &HttpEndpoint::measureRates);
}

bool HttpEndpoint::start(std::string& error) {
    const std::string where = config_.listen + ":" + std::to_string(config_.port);
    // Our own listening socket, so that a failure keeps its reason.
    auto* tcp = new QTcpServer(&server_);
    if (!tcp->listen(QHostAddress(QString::fromStdString(config_.listen)),
                     static_cast<quint16>(config_.port))) {
        error = "http: cannot listen on " + where + ": " + tcp->errorString().toStdString();
        delete tcp;
        return false;
    }
    server_.bind(tcp);
    rateClock_.start();
    rateTimer_.start(kRateMs);
    BridgeLog("http: listening on " + where + ", page from " + pageDir_.toStdString());
    return true;
}

void HttpEndpoint::measureRates() {
    const double seconds = static_cast<double>(rateClock_.restart()) / 1000.0;
    for (const auto& s : sensors_) {
        const double rate = seconds > 0 ? static_cast<double>(s->seq - rateSeqs_[s->index]) / seconds : 0.0;
        rates_[s->index] = std::round(rate * 10) / 10;
        rateSeqs_[s->index] = s->seq;
    }
}

const QByteArray& HttpEndpoint::sensorsJson() {
    if (!sensorsBuilt_.isValid() || sensorsBuilt_.elapsed() >= kSensorsFreshMs) {
        sensorsJson_ = SensorsJson(sensors_, rates_);
        sensorsBuilt_.start();
    }
    return sensorsJson_;
}

QHttpServerResponse HttpEndpoint::pageFile(const QString& name) const {
    // Only the page's own files: no hidden ones, nothing outside its folder.
    const QFileInfo file(QDir(pageDir_).filePath(name));
    if (name.startsWith('.') || name.contains('/') || !file.isFile())
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    return QHttpServerResponse::fromFile(file.filePath());
}
