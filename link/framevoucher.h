// SPDX-License-Identifier: Apache-2.0
// A data frame taken at its count is held until the next exchange on the line vouches for it: that
// exchange ended whole and found the line clean (no byte dropped on the session since the frame was
// taken, also by another owner's exchange in between). The poller's frames and those a client polls
// through the bridge follow the one rule.
#pragma once

#include "link/sensortransactions.h"

#include <optional>

class FrameVoucher {
public:
    explicit FrameVoucher(const SensorSession& session) : session_(session) {}

    // The result of the next exchange: the held frame when it vouches for it (none when nothing was
    // held or it does not; then dropped() counts it). Nothing is held afterwards.
    std::optional<DataWords> next(const ExchangeResult& r);
    // A frame read whole, to be vouched for by the next exchange.
    void hold(const DataWords& words);
    // Nothing will vouch for the held frame (polling ends): it is dropped.
    void drop();
    bool holding() const { return held_.has_value(); }
    quint64 dropped() const { return dropped_; }

private:
    const SensorSession& session_;
    std::optional<DataWords> held_;
    quint64 droppedBytesAtHold_ = 0; // the session's count when the held frame was taken
    quint64 dropped_ = 0;
};
