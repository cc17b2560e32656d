// SPDX-License-Identifier: Apache-2.0
// FINISH CALIBRATION: the default parameter set and the factors written into the sensor's EEPROM,
// the factors read back, the connection checked again, and one report when the sensor did not
// take it all.
#pragma once

#include <cstdint>
#include <string>

namespace calib {

// How far a FINISH got.
struct FinishProgress {
    int setFrames = 0;            // frames of the default set that left, of kDefaultSetFrames
    bool factorsWritten = false;  // the order-8 frame left
    bool factorsRead = false;     // the sensor answered the read-back (order 9)
    uint16_t sent[3] = {0, 0, 0}; // the factors written
    uint16_t held[3] = {0, 0, 0}; // the factors read back
};

// Stored: every frame left and the sensor, answering on the same line after them, holds the
// factors sent. On one line the sensor takes frames in order, so its answer confirms the set too.
bool FinishStored(const FinishProgress& p);
// The report of a FINISH that was not stored: what did not get through, and what the factor boxes
// show (the sensor's factors when it could be read again, else the ones not stored, marked).
std::string FinishReportText(const FinishProgress& p, bool boxesShowSensor);

// The sequence behind the FINISH CALIBRATION button, inside the busy state.
void FinishCalibration();

} // namespace calib
