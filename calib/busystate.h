// SPDX-License-Identifier: Apache-2.0
// The busy state of the calibration tool: while a sequence runs, the buttons that would start
// another one are dimmed.
#pragma once

namespace calib {

// SEND POWER, SEND CF, GET CF, GO, CALCULATE CALIBRATION FACTORS and FINISH CALIBRATION. STOP stays
// outside so that it ends polling, and so does the connect button, which stops polling itself.
void SetButtonsDimmed(int dim);

} // namespace calib
