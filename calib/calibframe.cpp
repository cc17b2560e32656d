// SPDX-License-Identifier: Apache-2.0
#include "calib/calibframe.h"

#include "common/core/framevalues.h"
#include "link/sensorwords.h"

#include <algorithm>

namespace calib {

// The subtraction runs in int and its result, 0 to 65535, fits the return type: 500, 720 and 610
// give 220.
uint16_t Spread(uint16_t a, uint16_t b, uint16_t c) {
    return static_cast<uint16_t>(std::max({a, b, c}) - std::min({a, b, c}));
}

void SetSpreads(CalibFrame& f) {
    f.deltaraw = Spread(f.dataRawR, f.dataRawG, f.dataRawB);
    f.deltacalib = Spread(f.dataR, f.dataG, f.dataB);
}

CalibFrame FrameOfData(const uint16_t* words) {
    const DataFrame d = DecodeFrame(words);
    CalibFrame f;
    CopyFrameValues(d, f);
    f.dataRawR = d.rawRed;
    f.dataRawG = d.rawGreen;
    f.dataRawB = d.rawBlue;
    // Must come last: it reads both colour triples of f.
    SetSpreads(f);
    return f;
}

} // namespace calib
