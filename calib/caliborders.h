// SPDX-License-Identifier: Apache-2.0
// Every exchange of the calibration tool: the calibration parameter set, the default parameter set
// for the EEPROM, the factors written and read, and the polling of data frames with raw and
// calibrated values.
#pragma once

#include "calib/answerwait.h"
#include "calib/calibstate.h"

#include <cstdint>

namespace calib {

// The tool's time-out text: it names the serial line whatever the transport.
extern const char* const InfoTimeoutVer;

// Status display "TIMEOUT" and the attention popup titled with the version text.
void ReportTimeout();

void SendCalibPara(); // POWER and the calibration parameter set into RAM (order 1)
void CopyVarsToPP();  // the default parameter set into the whole image
void SendPara();      // the default set to the EEPROM: order 1, order 2 for rows 0-30, order 6
void SendCF();        // the CF edit boxes (order 8)
void GetCF();         // the sensor's factors into the CF edit boxes (order 9)

// The same three without their reports, for a sequence that reports them together.
constexpr int kDefaultSetFrames = 33; // order 1, 31 rows, order 6
bool WriteDefaultSet(int& framesWritten);
bool WriteFactors(); // the CF edit boxes into calibFactors, then order 8
bool ReadFactors();  // order 9 into calibFactors and the CF edit boxes; nothing changes on failure

void CopyDatatoVars();
void SetPanelData();   // the spreads and the frame on the bars and readouts
void ComputeSpreads(); // deltaraw and deltacalib of the frame
void ShowPanelData();  // the frame and its spreads on the bars and readouts
// Polls until poll is 0: over TCP once per screen refresh, on a serial line without a pause between
// turns. The panel shows each sound frame, and the last one when the loop ends.
void GetData();

} // namespace calib
