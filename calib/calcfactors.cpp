// SPDX-License-Identifier: Apache-2.0
#include "calib/calcfactors.h"

#include "calib/caliborders.h"
#include "calib/calibstate.h"
#include "calib/heldframe.h"
#include "calib/panelvalues.h"
#include "calib_uir.h"
#include "common/core/linkstate.h"
#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "common/core/transport.h"
#include "link/codec.h"
#include "link/sensortransactions.h"
#include "rte/core/displaypacer.h"
#include "rte/core/popups.h"
#include "rte/eventloop.h"
#include "rte/panels/userint.h"

#include <algorithm>

namespace calib {

// Computes the calibration factors of red, green and blue from the mean of many frames. CalcCF()
// asks for confirmation, sums the frames, leaves their means in calibCalc and calls SetCF(), which
// reads the limits from the panel and lets ComputeFactors() judge the result. Only factors that
// pass reach Program().calibFactors and the panel. A failed read ends before any mean is stored,
// so the earlier means and factors stay.
const char* const kDeltaTooHighText =
    " The maximum delta of the raw data of RED,GREEN and BLUE is to high. \n Calibration is not possible. "
    "\n Verify, that the sensor shines on a WHITE target! \n Increase MAXIMUM DELTA OF RAW DATAS! ";
const char* const kOutOfRangeText =
    " One of the calibration factor is out of range. \n Calibration is not possible. \n Verify, that the "
    "senor shines on a WHITE target! \n Choose a proper POWER value. ";
const char* const kPassedText =
    " Calibration successful! \n Calibration factors will be sent to the EEPROM of the sensor. \n GO mode "
    "will be activated. \n Press STOP and FINISH CALIBRATION to leave calibration scope. ";

namespace {

constexpr int kBlinkRed = 0xFF0000;
constexpr int kBlinkGrey = 0xE0E0E0;

} // namespace

void FrameSums::add(uint16_t rawR, uint16_t rawG, uint16_t rawB, uint16_t deltaraw) {
    r += rawR;
    g += rawG;
    b += rawB;
    d += deltaraw;
}

Means MeansOf(const FrameSums& sums, uint32_t frames) {
    // The division cuts off the fraction: a sum of 204850 over 100 frames gives 2048. frames must
    // not be 0. A mean of 16-bit values fits in 16 bits again.
    const auto mean = [frames](uint32_t sum) { return static_cast<uint16_t>(sum / frames); };
    return {mean(sums.r), mean(sums.g), mean(sums.b), mean(sums.d)};
}

FactorOutcome ComputeFactors(uint16_t setvalue, uint16_t maxdelta, const Means& means) {
    FactorOutcome outcome;
    // A delta equal to the limit still passes. This comes first, so no factors are computed from
    // uneven raw data.
    if (means.d > maxdelta) {
        outcome.check = FactorCheck::DeltaTooHigh;
        return outcome;
    }
    const uint16_t channelMeans[3] = {means.r, means.g, means.b};
    for (std::size_t c = 0; c < 3; ++c) {
        // A dark channel with mean 0 counts as 1, which avoids a division by zero.
        const uint32_t mean = std::max<uint32_t>(channelMeans[c], 1);
        // 1024 stands for a factor of one: setvalue 3000 and mean 2500 give 3072000 / 2500 = 1228.
        // Even 65535 * 1024 fits in 32 bits.
        outcome.factors[c] = uint32_t{setvalue} * 1024u / mean;
    }
    // Checked on the full quotient: a factor above 65535 must not wrap into the range.
    for (uint32_t factor : outcome.factors) {
        // One channel out of range rejects all three.
        if (factor < kFactorMin || factor > kFactorMax) {
            outcome.check = FactorCheck::OutOfRange;
            return outcome;
        }
    }
    return outcome;
}

namespace {

void ReportCalculationFailed() {
    ReportLineLoss();
    Program().linkHooks.showStatus("TIMEOUT");
    MessagePopup("ATTENTION!", "CALIBRATION FAILED!");
}

} // namespace

void CalcCF() {
    // Polling ends before the question is asked, and stays off when the answer is no.
    Program().transactionState.poll = 0;
    if (!ConfirmPopup("CONFIRM CALCULATION!",
                      " Are you sure, that you have selected \n the right calibration parameters? ")) {
        MessagePopup("INFO!", "Please insert the right values and press                            \n "
                              "CALCULATE CALIBRATION FACTORS again.");
        return;
    }
    FrameSums sums;
    int blink = 0;
    // The 100 frames come without a pause: the panel shows at most one per screen refresh.
    hue3::DisplayPacer pacer;
    HeldFrame frame([&pacer] {
        if (pacer.frameArrived()) ShowPanelData();
    });
    for (int k = 0; k < kCalcFrames; ++k) {
        // The button changes colour every fifth frame, beginning with red, to show that the run
        // goes on.
        if (k % 5 == 0) {
            SetCtrlAttribute(calibPanels.panel, PANEL_BUTTONCALCCF, ATTR_TEXT_BGCOLOR,
                             blink % 2 == 0 ? kBlinkRed : kBlinkGrey);
            ++blink;
        }
        Program().linkData.order = ORDER_DATA;
        Program().FillTxBuf(ORDER_DATA, 0);
        frame.next();
        // Stray bytes after a frame: it may have been taken out of place.
        if (Program().linkExchange.bytesToRead != 0 || (k > 0 && Program().linkExchange.strayBytes > 0)) {
            // The doubtful frame is dropped before it reaches the sums, and one frame is enough to
            // end the run. A frame the pacer still holds is shown first, so the panel is not left
            // behind.
            frame.drop();
            if (pacer.takeHeldFrame()) ShowPanelData();
            ReportCalculationFailed();
            return;
        }
        Program().GetRxBufData();
        const CalibFrame f = frame.take();
        sums.add(f.dataRawR, f.dataRawG, f.dataRawB, f.deltaraw);
        // Keeps the window responding during the run.
        ProcessSystemEvents();
    }
    // The sums are used only if finish() succeeds; otherwise the whole run is discarded although
    // every frame was added.
    const bool settled = frame.finish();
    if (pacer.takeHeldFrame()) ShowPanelData();
    if (!settled) {
        ReportCalculationFailed();
        return;
    }
    const Means means = MeansOf(sums, kCalcFrames);
    calibCalc.meanR = means.r;
    calibCalc.meanG = means.g;
    calibCalc.meanB = means.b;
    calibCalc.meanD = means.d;
    SetCF();
}

// Works from the stored means and the present panel values and reads no frames, so calibCalc must
// have been filled before.
void SetCF() {
    calibCalc.setvalue = PanelWord(PANEL_SETVALUE);
    calibCalc.maxdelta = PanelWord(PANEL_MAXDELTA);
    const Means means{calibCalc.meanR, calibCalc.meanG, calibCalc.meanB, calibCalc.meanD};
    const FactorOutcome outcome = ComputeFactors(calibCalc.setvalue, calibCalc.maxdelta, means);
    switch (outcome.check) {
    case FactorCheck::DeltaTooHigh:
        MessagePopup("ATTENTION!", kDeltaTooHighText);
        return;
    case FactorCheck::OutOfRange:
        MessagePopup("ATTENTION!", kOutOfRangeText);
        return;
    case FactorCheck::Passed:
        break;
    }
    // Narrowed only after the range check, which was made on the full 32-bit quotients.
    Program().calibFactors.cfrot = static_cast<uint16_t>(outcome.factors[0]);
    Program().calibFactors.cfgruen = static_cast<uint16_t>(outcome.factors[1]);
    Program().calibFactors.cfblau = static_cast<uint16_t>(outcome.factors[2]);
    ShowFactors();
    MessagePopup("CALIBRATION PASSED!", kPassedText);
}

} // namespace calib
