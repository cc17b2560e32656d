// Polling a sensor at a pace: one data frame, a pause, the next, until stopped or until a frame
// fails. The pause starts when a frame arrived, as the operator program's GO loop does, so the
// rate follows the line.
#pragma once

#include "link/sensortransactions.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class SensorPoller : public QObject {
    Q_OBJECT
public:
    SensorPoller(SensorSession& session, int pauseMs, QObject* parent = nullptr);

    void start(uint16_t order = ORDER_DATA);
    void stop();
    bool running() const { return running_; }
    quint64 frames() const { return frames_; }
    // The time the frames took on the line, summed (their exchanges, without the pauses).
    double exchangeSeconds() const { return exchangeSeconds_; }

signals:
    void frame(const DataWords& words);
    // A frame failed: polling has stopped.
    void failed(const ExchangeResult& result);

private:
    void next();
    void take(quint64 generation, const ExchangeResult& r, const DataWords& words);

    SensorSession& session_;
    QTimer pause_;
    uint16_t order_ = ORDER_DATA;
    bool running_ = false;
    quint64 frames_ = 0;
    double exchangeSeconds_ = 0.0;
    quint64 generation_ = 0; // a stop and a start in between make a late answer stale
};
