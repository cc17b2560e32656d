// SPDX-License-Identifier: Apache-2.0
#include "bridge/httpendpoint.h"

#include "bridge/bridgelog.h"
#include "bridge/promtext.h"
#include "rte/core/datafiles.h"
#include "rte/core/fileutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// Answers HTTP requests from the bridge's sensors and outputs. The server calls answer() with
// method and path, which picks a status text, the metrics, the sensors' JSON or a page file. A
// timer started in start() keeps the frame rates up to date, and sensorsJson() puts them into a
// text that requests close together share. Everything runs on one event loop, so the shared
// members need no lock.
constexpr int kRateMs = 1000;
constexpr int kSensorsFreshMs = 250;

// The installed copy's page, else the source tree's (a build-tree run).
QString FindPageDir() {
    const QString installed = QString::fromStdString(InstalledDataDir(GetProjectDir())) + "/www";
    if (QFileInfo(installed).isDir()) return installed;
    return QStringLiteral(HUE3_PAGE_SOURCE_DIR);
}

HttpReply Answer(const char* type, QByteArray body, int status = 200) {
    return {status, type, std::move(body), {{"Cache-Control", "no-store"}}}; // always the state of now
}

HttpReply Status(int status, const char* text,
                 std::vector<std::pair<std::string, std::string>> headers = {}) {
    return {status, "text/plain; charset=utf-8", QByteArray(text) + "\n", std::move(headers)};
}

// The page's kinds of file; any other is not served.
const char* TypeOf(const QString& name) {
    static const std::pair<const char*, const char*> kTypes[] = {{".html", "text/html; charset=utf-8"},
                                                                 {".css", "text/css; charset=utf-8"},
                                                                 {".js", "text/javascript; charset=utf-8"},
                                                                 {".png", "image/png"},
                                                                 {".svg", "image/svg+xml"}};
    // The comparison is case-sensitive: "index.html" gets a type, "INDEX.HTML" gets null and so a
    // 404.
    for (const auto& [suffix, type] : kTypes)
        if (name.endsWith(QLatin1String(suffix))) return type;
    return nullptr;
}

} // namespace

HttpEndpoint::HttpEndpoint(const HttpConfig& config, const BridgeSensors& sensors,
                           const BridgeOutputs& outputs, QObject* parent)
    : QObject(parent), config_(config), sensors_(sensors), outputs_(outputs),
      server_([this](const std::string& method, const std::string& path) { return answer(method, path); }),
      pageDir_(FindPageDir()) {
    // Both vectors are sized once here and indexed by each sensor's index, so the sensor list must
    // be complete before the endpoint is built.
    rates_.assign(sensors_.size(), 0.0);
    rateSeqs_.assign(sensors_.size(), 0);
    connect(&rateTimer_, &QTimer::timeout, this, &HttpEndpoint::measureRates);
    // Only marks the text as stale; several state changes between two requests cost a single
    // build, at the next request.
    for (const auto& s : sensors_)
        connect(s->link.get(), &SensorLink::stateChanged, this, [this] { sensorsBuilt_.invalidate(); });
}

bool HttpEndpoint::start(std::string& error) {
    const std::string where = config_.listen + ":" + std::to_string(config_.port);
    if (!server_.start(config_.listen, config_.port, error)) {
        error = "http: cannot listen on " + where + ": " + error;
        return false;
    }
    // The clock starts before the timer, so the first measureRates() has a start time to measure
    // from.
    rateClock_.start();
    rateTimer_.start(kRateMs);
    BridgeLog("http: listening on " + where + ", page from " + pageDir_.toStdString());
    return true;
}

HttpReply HttpEndpoint::answer(const std::string& method, const std::string& path) {
    // Nothing here takes a request's body: only reads (HEAD gets GET's headers without the body).
    if (method != "GET" && method != "HEAD")
        return Status(405, "method not allowed", {{"Allow", "GET, HEAD"}});
    if (path == "/health") {
        std::string reason;
        const bool healthy = BridgeHealthy(sensors_, outputs_, reason);
        // The JSON body goes out in both cases; a probe that looks only at the status code sees
        // 503 when the bridge is unhealthy.
        return Answer("application/json", HealthJson(sensors_, outputs_), healthy ? 200 : 503);
    }
    if (path == "/metrics")
        return Answer("text/plain; version=0.0.4; charset=utf-8",
                      QByteArray::fromStdString(MetricsText(sensors_, outputs_) + ownMetrics()));
    if (path == "/api/sensors") return Answer("application/json", sensorsJson());
    if (path == "/") return pageFile("index.html");
    // Whatever is left counts as a file name without its leading slash, so an unknown path gets
    // its 404 from pageFile().
    if (path.size() > 1 && path[0] == '/') return pageFile(path.substr(1));
    return Status(404, "not found");
}

std::string HttpEndpoint::ownMetrics() const {
    PromText out;
    out.family("hue3_bridge_http_requests_total", "counter", "HTTP requests answered (this one too).");
    // HttpServer counts a request before calling the handler, but adds its CPU time only after the
    // run, so the seconds below don't yet include this request.
    out.sample({}, server_.answered());
    out.family("hue3_bridge_http_cpu_seconds_total", "counter",
               "CPU time of the bridge's loop spent on HTTP: reading, answering and sending.");
    out.sample({}, server_.cpuSeconds());
    return out.text();
}

void HttpEndpoint::measureRates() {
    // Divides by the time really passed, not by kRateMs, so a late timer doesn't inflate the rate:
    // 31 frames in 1040 ms give 29.807, rounded to 29.8.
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
        // Restarted after the build, so the text's age doesn't include the time spent building it.
        sensorsBuilt_.start();
    }
    return sensorsJson_;
}

HttpReply HttpEndpoint::pageFile(const std::string& name) const {
    // Only the page's own files, straight in its folder: no hidden one, no other folder, no link that
    // leads out of it.
    const QString file = QString::fromStdString(name);
    const char* type = TypeOf(file);
    if (!type || file.startsWith('.') || file.contains('/') || file.contains('\\'))
        return Status(404, "not found");
    const QFileInfo info(QDir(pageDir_).filePath(file));
    // canonicalPath() resolves links: a link in the page folder to a file elsewhere yields that
    // other folder and is refused. The page folder is resolved as well, since it may itself be
    // reached through a link.
    if (!info.isFile() || info.canonicalPath() != QFileInfo(pageDir_).canonicalFilePath())
        return Status(404, "not found");
    QFile f(info.filePath());
    if (!f.open(QIODevice::ReadOnly)) return Status(404, "not found");
    // Unlike no-store, no-cache lets a browser keep the file but makes it ask again before using
    // it.
    return {200, type, f.readAll(), {{"Cache-Control", "no-cache"}}};
}
