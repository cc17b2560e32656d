// SPDX-License-Identifier: Apache-2.0
// Values the calibration tool reads from and writes to its calibration panel in more than one place.
#pragma once

#include <cstdint>

namespace calib {

int PanelInt(int control);       // an edit box of the calibration panel
uint16_t PanelWord(int control); // the same as a 16-bit word
void ShowFactors();              // cfrot, cfgruen, cfblau into the CF edit boxes, unmarked
// Red figures in the CF edit boxes: they hold factors the sensor was meant to take but did not
// confirm. The next factors shown from the sensor or a calculation clear the mark.
void MarkFactorsNotStored(bool marked);

} // namespace calib
