// SPDX-License-Identifier: Apache-2.0
#include "link/quietlook.h"

#include "link/sensortransactions.h"

#include <algorithm>

// Tracks from mark() on whether the line stays clean for the settling time. stood() has to be
// called again after that time: only then does a clean line latch stood_, and later drops no
// longer count.
void QuietLook::mark(SensorSession& session) {
    marked_ = true;
    stood_ = false;
    session_ = &session;
    droppedAtMark_ = session.droppedBytes();
    since_.start();
}

double QuietLook::secondsLeft() const {
    if (!marked_ || !session_ || !session_->isOpen()) return 0.0;
    return std::max(0.0, kKeptAnswerSettleMs / 1000.0 - static_cast<double>(since_.nsecsElapsed()) / 1e9);
}

bool QuietLook::clean() const {
    return marked_ && session_ && session_->droppedBytes() == droppedAtMark_;
}

bool QuietLook::stood() {
    if (stood_) return true;
    const bool sound = clean();
    stood_ = sound && secondsLeft() == 0.0;
    // True while the wait still runs, as long as nothing was dropped.
    return sound;
}
