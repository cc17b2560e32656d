// SPDX-License-Identifier: Apache-2.0
// Every callback name the calibration tool's panels use, bound to its function.
#pragma once

namespace calib {

void RegisterCalibCallbacks();

} // namespace calib
