// SPDX-License-Identifier: Apache-2.0
#include "rte/core/displaypacer.h"

#include <chrono>

namespace hue3 {

bool DisplayPacer::frameArrived(double now) {
    // The first frame passes whatever the clock reads. At 1/60 s, one arriving 10 ms after the
    // last drawn frame is held.
    if (drawnAny_ && now - lastDrawn_ < interval_) {
        held_ = true;
        return false;
    }
    drawnAny_ = true;
    // Held frames leave this time alone, so a fast stream cannot postpone drawing forever.
    lastDrawn_ = now;
    held_ = false;
    return true;
}

bool DisplayPacer::frameArrived() {
    using Clock = std::chrono::steady_clock;
    return frameArrived(std::chrono::duration<double>(Clock::now().time_since_epoch()).count());
}

bool DisplayPacer::takeHeldFrame() {
    const bool held = held_;
    held_ = false;
    return held;
}

} // namespace hue3
