// SPDX-License-Identifier: Apache-2.0
#include "calib/calibstate.h"

namespace calib {

CalibPanels calibPanels{};
CalibShell calibShell{};
CalibFrame calibFrame{};
CalibCalc calibCalc{};

} // namespace calib
