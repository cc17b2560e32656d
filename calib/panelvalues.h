// Values the calibration tool reads from and writes to its calibration panel in more than one place.
#pragma once

#include <cstdint>

namespace calib {

int PanelInt(int control);       // an edit box of the calibration panel
uint16_t PanelWord(int control); // the same as a 16-bit word
void ShowFactors();              // cfrot, cfgruen, cfblau into the CF edit boxes

} // namespace calib
