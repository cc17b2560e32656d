// SPDX-License-Identifier: Apache-2.0
#include "bridge/engineeringrelay.h"

#include "link/readtwice.h"

#include <QPointer>

// Passes client frames to the sensor session and works out from their orders and results when the
// bridge must hold its own polling. relay() starts the timers and hands the exchange on, ended()
// takes its result, and startReadBack() runs once writes have paused. The hold is computed from
// two timers and reading_; updateHold() signals its changes.
EngineeringRelay::EngineeringRelay(SensorSession& session, QObject* parent)
    : QObject(parent), session_(session), voucher_(session) {
    resume_.setSingleShot(true);
    readBack_.setSingleShot(true);
    connect(&resume_, &QTimer::timeout, this, [this] {
        voucher_.drop(); // the bridge's own polling takes over
        updateHold();
    });
    connect(&readBack_, &QTimer::timeout, this, &EngineeringRelay::startReadBack);
}

void EngineeringRelay::relay(const QByteArray& frame, const std::string& by, SensorSession::Owner owner,
                             SensorSession::Done done) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(frame.constData());
    const uint16_t order = DecodeWord(bytes, 1);
    const OrderInfo* info = FindOrder(order);
    const int answer = info ? static_cast<int>(info->answerBytes) : 0;
    const ExchangeLimits& limits = order == ORDER_VERSION ? kVersionLimits
                                   : answer > 0           ? kAnswerLimits
                                                          : kSendLimits;
    // Started before the exchange so the hold is already on while the frame waits; ended() starts
    // it again, so the pause counts from the result.
    if (order == ORDER_DATA || order == ORDER_RECORD) resume_.start(kResumeMs);
    if (info && info->writes) {
        emit wrote(by);
        readBack_.start(kReadBackMs);
    }
    updateHold();
    session_.exchange(
        MakeRequest(session_, bytes, answer, limits),
        [this, self = QPointer<EngineeringRelay>(this), order,
         done = std::move(done)](const ExchangeResult& r) {
            if (self) ended(order, r);
            done(r);
        },
        owner);
}

void EngineeringRelay::ended(uint16_t order, const ExchangeResult& r) {
    if (order == ORDER_DATA || order == ORDER_RECORD) resume_.start(kResumeMs);
    // Ask the voucher about the frame held earlier before holding this one; the other way round, a
    // frame would be vouched for by its own exchange.
    const std::optional<DataWords> sound = voucher_.next(r);
    if (r.ok() && (order == ORDER_DATA || order == ORDER_RECORD)) {
        DataWords words{};
        DecodeWords(reinterpret_cast<const unsigned char*>(r.answer.constData()), words.data(), kDataWords);
        voucher_.hold(words);
    }
    if (sound) emit frame(*sound);
    if (!r.ok() && r.status != ExchangeStatus::Cancelled && r.status != ExchangeStatus::NotOpen)
        emit failed(r);
}

void EngineeringRelay::startReadBack() {
    // The single-shot timer is no longer active once it fires, so reading_ keeps holding() true
    // until the result is in.
    reading_ = true;
    const quint64 g = generation_;
    ReadImageTwice(
        session_, false,
        [this, self = QPointer<EngineeringRelay>(this), g](const ExchangeResult& r, const ImageWords& image) {
            // After reset() an old result must not clear reading_, which may by then belong to a
            // newer read-back.
            if (!self || g != generation_) return;
            reading_ = false;
            // Written again meanwhile: the next read-back tells.
            if (r.ok() && !readBack_.isActive()) emit readBack(image);
            if (!r.ok() && r.status != ExchangeStatus::Cancelled) emit failed(r);
            updateHold();
        });
}

void EngineeringRelay::reset() {
    ++generation_;
    reading_ = false;
    resume_.stop();
    readBack_.stop();
    voucher_.drop();
    updateHold();
}

void EngineeringRelay::updateHold() {
    const bool h = holding();
    if (h == held_) return;
    held_ = h;
    emit holdChanged(h);
}
