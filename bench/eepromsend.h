// SPDX-License-Identifier: Apache-2.0
// A SEND to EEPROM timed as the sensor sees it, for the benchmarks that send through the program
// started in this process (directly or through a bridge's engineering port).
#pragma once

#include "sim/simulatedsensor.h"

#include <vector>

namespace bench {

// The wire time of a send's 33 frames at baud.
double EepromSendWireSeconds(int baud);

// SendPara repeats times, after settleSeconds of the event loop each (a bridge reads the set back),
// each timed from its start until the sensor has received the send's 33 frames (orders 1, 2 and 6;
// a bridge's polls between them are not counted), the last of them order 6. Empty when a send did not
// arrive whole within 5 s or raised a popup (the reason printed). sendParaSeconds: how long the first
// SendPara call took, the line carrying the frames after it returned.
std::vector<double> TimeEepromSends(SimulatedSensor& sensor, int repeats, double settleSeconds = 0.0,
                                    double* sendParaSeconds = nullptr);

// "LABEL: M ms for 33 frames, ratio R to the W ms wire time (mean of N; worst X ms; goal within 5 %)".
void PrintEepromSends(const char* label, const std::vector<double>& times, double wireSeconds);

} // namespace bench
