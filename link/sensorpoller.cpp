// SPDX-License-Identifier: Apache-2.0
#include "link/sensorpoller.h"

// Requests data frames in a chain: next() sends a request, take() receives its result and starts
// the single-shot timer that leads back to next(). Within a run a request therefore leaves only
// after the previous result. running_ and generation_ decide whether a result still counts.
SensorPoller::SensorPoller(SensorSession& session, int pauseMs, QObject* parent)
    : QObject(parent), session_(session), voucher_(session) {
    pause_.setSingleShot(true);
    pause_.setTimerType(Qt::PreciseTimer);
    pause_.setInterval(pauseMs);
    connect(&pause_, &QTimer::timeout, this, &SensorPoller::next);
}

void SensorPoller::start(uint16_t order) {
    if (running_) return;
    order_ = order;
    running_ = true;
    ++generation_;
    voucher_.drop();
    if (!session_.busy())
        next();
    else
        pause_.start();
}

// An exchange under way is not cancelled; its result still arrives, and take() ignores it.
void SensorPoller::stop() {
    running_ = false;
    pause_.stop();
    voucher_.drop();
}

void SensorPoller::next() {
    if (!running_) return;
    // The poller may be gone before a late answer.
    RequestData(session_, order_,
                [self = QPointer<SensorPoller>(this), g = generation_](const ExchangeResult& r,
                                                                       const DataWords& words) {
                    if (self) self->take(g, r, words);
                });
}

void SensorPoller::take(quint64 g, const ExchangeResult& r, const DataWords& words) {
    if (g != generation_ || !running_) return;
    // Judges the frame held before; it must come ahead of hold(), which puts the new frame in its
    // place.
    const std::optional<DataWords> sound = voucher_.next(r);
    if (!r.ok()) {
        // Cleared before the signal, so that a slot may call start() at once.
        running_ = false;
        emit failed(r);
        return;
    }
    exchangeSeconds_ += r.seconds;
    voucher_.hold(words);
    if (sound) {
        ++frames_;
        // A user may stop polling here.
        emit frame(*sound);
    }
    if (running_) pause_.start();
}
