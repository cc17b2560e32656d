// SPDX-License-Identifier: Apache-2.0
// Runs a hue3ctl command: one sensor session per sensor, all in the caller's event loop at once,
// each at its own pace; every sensor ends with an exit code, the run with the worst of them.
#pragma once

#include "ctl/ctloptions.h"

namespace ctl {

// Needs a QCoreApplication. Prints the command's output on standard output and every error as one
// line on standard error; returns the exit code.
int RunCtl(const CtlOptions& options);

} // namespace ctl
