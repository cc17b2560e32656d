// SPDX-License-Identifier: Apache-2.0
// The pause between two steps of a calibration sequence.
#pragma once

namespace calib {

constexpr double kStepWaitSeconds = 0.5;
// It serves no events (the panel does not respond) and sleeps rather than keeping a core busy.
void WaitBetweenSteps();

} // namespace calib
