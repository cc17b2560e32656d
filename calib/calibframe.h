// SPDX-License-Identifier: Apache-2.0
// A data frame as the calibration tool reads it: the calibrated and raw colours with the spread of
// each triple.
#pragma once

#include "calib/calibstate.h"

#include <cstdint>

namespace calib {

// The spread of three values: largest minus smallest.
uint16_t Spread(uint16_t a, uint16_t b, uint16_t c);
// deltaraw and deltacalib of the frame.
void SetSpreads(CalibFrame& f);
// The words the tool uses, with their spreads.
CalibFrame FrameOfData(const uint16_t* databuf);

} // namespace calib
