// SPDX-License-Identifier: Apache-2.0
// Where a test's COM port reaches the simulated sensor's pseudo-terminal.
//
// Not the terminal's own device (/dev/pts/N): when the simulated sensor hangs up, the kernel hands N to
// the next pseudo-terminal opened anywhere on the machine, often within the second, and a program that
// connects again by that name reaches another process's line. The simulator's link goes with its line
// and comes back with it, as an adapter's name does.
#pragma once

#include <QTemporaryDir>

#include <string>

namespace hue3::test {

inline std::string SimLinePath(const QTemporaryDir& dir) {
    return dir.filePath("sensor-tty").toStdString();
}

} // namespace hue3::test
