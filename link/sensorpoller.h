// SPDX-License-Identifier: Apache-2.0
// Polling a sensor at a pace: one data frame, a pause, the next, until stopped or until a frame
// fails. The pause starts when a frame arrived, as the operator program's GO loop does, so the
// rate follows the line.
//
// A frame taken at its count may still be shifted: junk before it pushed its last bytes behind the
// count, and they come late (a USB adapter's latency, a TCP segment held back). The next request
// finds them, one pause later. So each frame is held until the next frame's exchange ended whole and
// found the line clean (no byte dropped on the session since the held frame was taken, also by
// another owner's exchange in between), and only then handed on; otherwise it is dropped. A frame
// reaches its users one pause and one exchange after it was read; the last frame held when polling
// stops or fails is dropped, as nothing vouched for it. Every frame is taken with the look right
// behind it (on a serial line a character time and a half), never at its count alone as a stream of
// the programs may take it: the rest of a shifted frame lands at the head of the next answer, and
// only that look makes the next answer too long instead of a whole one that vouches for the frame
// before.
#pragma once

#include "link/framevoucher.h"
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
    // Frames handed on.
    quint64 frames() const { return frames_; }
    // Frames read whole but dropped: the line was not clean behind them.
    quint64 dropped() const { return voucher_.dropped(); }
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
    FrameVoucher voucher_;
};
