// SPDX-License-Identifier: Apache-2.0
// Ends a polling loop (GO, the zoom view, the mean-value panel) that does not end by itself within
// the given time, so that a test waiting for it to end fails instead of hanging.
#pragma once

#include "common/core/programstate.h"
#include "common/core/transactions.h"

#include <QTimer>

namespace hue3::test {

class PollingGuard {
public:
    explicit PollingGuard(int ms) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] { Program().transactionState.poll = 0; });
        timer_.start(ms);
    }

private:
    QTimer timer_;
};

} // namespace hue3::test
