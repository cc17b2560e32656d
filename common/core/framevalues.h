// SPDX-License-Identifier: Apache-2.0
// The values of a data frame that both programs keep under the same names (dataR, ..., dataCOL):
// the live display and the calibration tool copy them from the decoded frame in one place.
#pragma once

#include "link/sensorwords.h"

template <typename Values> void CopyFrameValues(const DataFrame& d, Values& v) {
    v.dataR = d.red;
    v.dataG = d.green;
    v.dataB = d.blue;
    v.dataX = d.xs;
    v.dataY = d.yi;
    v.dataINT = d.intm;
    v.dataCOL = d.cno;
}
