// SPDX-License-Identifier: Apache-2.0
// A loop that polls faster than a screen can show draws at most one frame per screen refresh: it
// asks before drawing each frame, and draws the one it held back when it stops, so that the last
// frame always ends up on the screen.
#pragma once

namespace hue3 {

class DisplayPacer {
public:
    static constexpr double kScreenRefresh = 1.0 / 60.0; // seconds

    explicit DisplayPacer(double intervalSeconds = kScreenRefresh) : interval_(intervalSeconds) {}

    // A frame arrived at `now` (seconds on any steady clock): true when it is to be drawn now,
    // false when it is held back because the last drawn frame is younger than one interval.
    bool frameArrived(double now);
    bool frameArrived(); // now on the steady clock

    // True once when the last frame that arrived was held back; the loop draws it at its end.
    bool takeHeldFrame();

private:
    double interval_;
    double lastDrawn_ = 0.0;
    bool drawnAny_ = false;
    bool held_ = false;
};

} // namespace hue3
