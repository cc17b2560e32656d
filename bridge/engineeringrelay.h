// SPDX-License-Identifier: Apache-2.0
// What an engineering client asks of its sensor, carried out on the sensor's own session between the
// bridge's polls: each request frame goes out exactly as it came, its answer comes back exactly as
// long as the order's, under the limits and the hostile-line rules of every exchange.
//
// While the client polls data frames the bridge polls none of its own (one exchange per frame on the
// line): the client's frames, vouched for by the next exchange as the poller's are, become the bridge's
// frames. While the client writes (the parameter set, the teach rows, the factors) the bridge polls
// none either, and once the writes have paused for a while it reads the parameter set back.
#pragma once

#include "link/framevoucher.h"
#include "link/sensorsession.h"
#include "link/sensortransactions.h"

#include <QObject>
#include <QTimer>

#include <string>

class EngineeringRelay : public QObject {
    Q_OBJECT
public:
    static constexpr int kReadBackMs = 500; // after the client's last write
    // The bridge polls again when the client has polled no frame for this long (GO's pause is 50 ms).
    static constexpr int kResumeMs = 500;

    explicit EngineeringRelay(SensorSession& session, QObject* parent = nullptr);

    // Sends frame (kFrameBytes of a known order) as it came; done hears the result (an answer only
    // when complete). by: who asked, "engineering HOST:PORT".
    void relay(const QByteArray& frame, const std::string& by, SensorSession::Owner owner,
               SensorSession::Done done);
    // The bridge must not poll: the client polls or writes.
    bool holding() const { return resume_.isActive() || readBack_.isActive() || reading_; }
    // The line went away: the held frame is dropped and no read-back is pending (the next connection
    // reads the parameter set anyway).
    void reset();

signals:
    void holdChanged(bool holding);
    // A frame the client polled, vouched for by the exchange after it.
    void frame(const DataWords& words);
    // A client's exchange failed on the line (not a cancel).
    void failed(const ExchangeResult& result);
    // The client wrote; its writes are read back once they paused.
    void wrote(const std::string& by);
    void readBack(const ImageWords& image);

private:
    void ended(uint16_t order, const ExchangeResult& r);
    void startReadBack();
    void updateHold();

    SensorSession& session_;
    FrameVoucher voucher_;
    QTimer resume_;
    QTimer readBack_;
    bool reading_ = false;
    bool held_ = false;      // as last told by holdChanged
    quint64 generation_ = 0; // reset() makes a running read-back stale
};
