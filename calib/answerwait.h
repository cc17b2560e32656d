// SPDX-License-Identifier: Apache-2.0
// How long the calibration tool waits for an answer, and for a TCP write to leave.
#pragma once

namespace calib {

constexpr double kAnswerWaitSeconds = 2.0;
constexpr unsigned kTcpWriteTimeoutMs = 2000;

} // namespace calib
