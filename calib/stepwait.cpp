// SPDX-License-Identifier: Apache-2.0
#include "calib/stepwait.h"

#include "rte/core/fileutil.h"

namespace calib {

void WaitBetweenSteps() {
    const double tstart = Timer();
    // Measures again after each sleep, so an early wake-up only adds a round; the first sleep asks
    // for 501 ms.
    for (double tdiff = 0.0; tdiff < kStepWaitSeconds; tdiff = Timer() - tstart)
        Sleep(static_cast<int>((kStepWaitSeconds - tdiff) * 1000.0) + 1);
}

} // namespace calib
