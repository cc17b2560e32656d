// SPDX-License-Identifier: Apache-2.0
#include "calib/caliborders.h"

#include "calib/calibframe.h"
#include "calib/calibstate.h"
#include "calib/heldframe.h"
#include "calib/panelvalues.h"
#include "calib_uir.h"
#include "common/core/framevalues.h"
#include "common/core/linkstate.h"
#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "common/core/transport.h"
#include "link/codec.h"
#include "link/sensortransactions.h"
#include "rte/core/displaypacer.h"
#include "rte/core/fileutil.h"
#include "rte/core/popups.h"
#include "rte/eventloop.h"
#include "rte/panels/userint.h"

#include <algorithm>
#include <cmath>

namespace calib {

const char* const InfoTimeoutVer =
    " ATTENTION! \n \n TIMEOUT \n NO SERIAL CONNECTION TO SENSOR. \n The version of the sensor is "
    "displayed as the name of this dialog box.";

namespace {

// What SEND POWER puts into RAM besides POWER: fixed power, the longest averaging, one colour, no
// outputs or triggers, so that the raw values are steady.
constexpr uint16_t kCalibParameterSet[16] = {0, 0, 0x8000, 0, 10, 0, 1, 0, 0, 0, 0, 3000, 3500, 0, 0, 0};

// Sends the frame built in szWriteBuf and awaits an answer of the given length.
void AwaitAnswer(std::size_t length) {
    SendAndAwait(static_cast<int>(length), kAnswerWaitSeconds, kTcpWriteTimeoutMs, true);
}

} // namespace

void ReportTimeout() {
    ReportNoAnswer(InfoTimeoutVer);
}

void SendCalibPara() {
    Program().paramVars.power = PanelWord(PANEL_POWER);
    std::copy(std::begin(kCalibParameterSet), std::end(kCalibParameterSet), Program().linkData.pp);
    Program().linkData.pp[0] = Program().paramVars.power;
    if (!SendFrame(ORDER_PARA, 0)) ReportTimeout();
}

void CopyVarsToPP() {
    Program().paramVars = ParameterVars{};
    Program().paramVars.power = 250;
    Program().paramVars.average = 128;
    Program().paramVars.hold = 10;
    Program().paramVars.intlim = 50;
    Program().paramVars.maxcolno = 1;
    Program().paramVars.dynwinlo = 3000;
    Program().paramVars.dynwinhi = 3500;
    for (auto& row : Program().paramVars.ctt)
        std::fill(std::begin(row), std::end(row), uint16_t{1});
    Program().CopyVarsToPP();
}

bool WriteDefaultSet(int& framesWritten) {
    CopyVarsToPP();
    return WriteParameterImage(true, &framesWritten);
}

void SendPara() {
    int frames = 0;
    if (!WriteDefaultSet(frames)) ReportSendIncomplete(InfoTimeoutVer);
}

bool WriteFactors() {
    Program().calibFactors.cfrot = PanelWord(PANEL_CFR);
    Program().calibFactors.cfgruen = PanelWord(PANEL_CFG);
    Program().calibFactors.cfblau = PanelWord(PANEL_CFB);
    return SendFrame(ORDER_SET_CF, 0);
}

void SendCF() {
    if (!WriteFactors()) ReportTimeout();
}

bool ReadFactors() {
    Program().linkData.order = ORDER_GET_CF;
    Program().FillTxBuf(ORDER_GET_CF, 0);
    AwaitAnswer(kCalibBytes);
    if (Program().linkExchange.bytesToRead != 0) return false;
    Program().calibFactors.cfrot = DecodeWord(Program().linkBuffers.szReadBuf, 0);
    Program().calibFactors.cfgruen = DecodeWord(Program().linkBuffers.szReadBuf, 1);
    Program().calibFactors.cfblau = DecodeWord(Program().linkBuffers.szReadBuf, 2);
    ShowFactors();
    return true;
}

void GetCF() {
    Program().transactionState.poll = 0;
    if (!ReadFactors()) ReportTimeout();
}

void CopyDatatoVars() {
    calibFrame = FrameOfData(Program().linkData.databuf);
}

void ComputeSpreads() {
    SetSpreads(calibFrame);
}

void ShowPanelData() {
    const CalibFrame& f = calibFrame;
    const int p = calibPanels.panel;
    const struct {
        int bar;
        int readout;
        uint16_t value;
    } shown[] = {
        {PANEL_CALBARRED, PANEL_CALDISPRED, f.dataR},
        {PANEL_CALBARGREEN, PANEL_CALDISPGREEN, f.dataG},
        {PANEL_CALBARBLUE, PANEL_CALDISPBLUE, f.dataB},
        {PANEL_RAWBARRED, PANEL_RAWDISPRED, f.dataRawR},
        {PANEL_RAWBARGREEN, PANEL_RAWDISPGREEN, f.dataRawG},
        {PANEL_RAWBARBLUE, PANEL_RAWDISPBLUE, f.dataRawB},
    };
    for (const auto& s : shown) {
        SetCtrlVal(p, s.bar, static_cast<int>(s.value));
        SetCtrlVal(p, s.readout, static_cast<int>(s.value));
    }
    SetCtrlVal(p, PANEL_DISPDELTARAW, static_cast<int>(f.deltaraw));
    SetCtrlVal(p, PANEL_DISPDELTACAL, static_cast<int>(f.deltacalib));
}

void SetPanelData() {
    ComputeSpreads();
    ShowPanelData();
}

void GetData() {
    // A sequence that runs on after the panel was closed polls no more: no one could press STOP.
    if (calibShell.closing) return;
    Program().transactionState.poll = 1;
    // Over TCP the sensor answers far faster than a screen shows frames: one request per screen
    // refresh. A serial line is slower than the screen and paces itself.
    const bool pacedByScreen = ProgramSession().address().traits().answersAtOnce;
    HeldFrame frame(ShowPanelData);
    double lastRequest = -1.0;
    bool takenAny = false;
    while (Program().transactionState.poll == 1) {
        if (lastRequest >= 0.0) {
            // A STOP pressed on the frame just shown ends the loop here, not after one more exchange.
            const double wait =
                pacedByScreen ? lastRequest + hue3::DisplayPacer::kScreenRefresh - Timer() : 0.0;
            // Whole milliseconds, as the loop's timers count: the rest of one is not slept off
            // apart, a wake-up more each frame.
            if (wait > 0.0)
                DelayWithEvents(std::ceil(wait * 1000.0) / 1000.0);
            else
                ProcessSystemEvents();
            if (Program().transactionState.poll != 1) break;
        }
        lastRequest = Timer();
        Program().linkData.order = ORDER_DATA;
        Program().FillTxBuf(ORDER_DATA, 0);
        frame.next();
        // Stray bytes after a frame: it may have been taken out of place, and so may the rest.
        const bool suspect = takenAny && Program().linkExchange.strayBytes > 0;
        if (Program().linkExchange.bytesToRead == 0 && !suspect) {
            takenAny = true;
            Program().GetRxBufData();
            frame.take();
        } else {
            if (suspect) frame.drop();
            ReportTimeout();
            Program().transactionState.poll = 0;
        }
    }
    if (frame.holding()) frame.finish();
}

} // namespace calib
