/*
 * Defines the tool's shared state, which starts out zero, empty or false.
 */
#include "calib/calibstate.h"

namespace calib {

CalibPanels calibPanels{};
CalibShell calibShell{};
CalibFrame calibFrame{};
CalibCalc calibCalc{};

} // namespace calib
