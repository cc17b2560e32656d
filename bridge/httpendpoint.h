// SPDX-License-Identifier: Apache-2.0
// The bridge's HTTP endpoint, in the bridge's own event loop: /health, /metrics (Prometheus),
// /api/sensors (JSON) and the line overview page, static files from the installed data folder (the
// source tree's in a build-tree run). Every answer is read from the counters the sensors' links and
// the outputs keep; nothing here waits for a sensor.
#pragma once

#include "bridge/bridgestatus.h"
#include "bridge/httpconfig.h"
#include "bridge/httpserver.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <string>
#include <vector>

class HttpEndpoint : public QObject {
    Q_OBJECT
public:
    HttpEndpoint(const HttpConfig& config, const BridgeSensors& sensors, const BridgeOutputs& outputs,
                 QObject* parent = nullptr);

    // Listens; false with the reason (address in use, ...).
    bool start(std::string& error);
    // Where the page's files are served from.
    const QString& pageDir() const { return pageDir_; }

private:
    HttpReply answer(const std::string& method, const std::string& path);
    // The endpoint's own counters, in Prometheus's text.
    std::string ownMetrics() const;
    void measureRates();
    const QByteArray& sensorsJson();
    HttpReply pageFile(const std::string& name) const;

    HttpConfig config_;
    const BridgeSensors& sensors_;
    const BridgeOutputs& outputs_;
    HttpServer server_;
    QString pageDir_;
    // Frames per second of each sensor over the last second: the page's frames/s.
    QTimer rateTimer_;
    QElapsedTimer rateClock_;
    std::vector<quint64> rateSeqs_;
    std::vector<double> rates_;
    // /api/sensors as last built: every viewer of the page asks each second, and at a thousand sensors
    // one build takes milliseconds of the sensors' loop; viewers within kSensorsFreshMs share one. A
    // sensor's new state makes the next one new, so the page shows it on its next look.
    QByteArray sensorsJson_;
    QElapsedTimer sensorsBuilt_;
};
