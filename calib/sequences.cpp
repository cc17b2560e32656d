// SPDX-License-Identifier: Apache-2.0
#include "calib/sequences.h"

#include "calib/busystate.h"
#include "calib/calcfactors.h"
#include "calib/caliborders.h"
#include "calib/calibstate.h"
#include "calib/finish.h"
#include "calib_uir.h"
#include "common/connection.h"
#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "rte/core/fileutil.h"
#include "rte/core/popups.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"

namespace calib {

// Used twice: in the popup before the calibration is finished and as the button's right-click
// help.
const char* const kFinishHelpText =
    " Finish calibration. \n ATTENTION! \n Default parameters will be send to the EEPROM of the sensor. \n "
    "Calibration factors for RED,GREEN and BLUE will be send to the EEPROM of the sensor. ";

namespace {

constexpr int kFinishRed = 0xFF0000;
constexpr int kFinishGrey = 0xE0E0E0;

// The busy group dimmed around a piece of work.
template <typename Work> void WhileBusy(Work work) {
    // work is a plain call, so the group stays dimmed until the last step of a sequence has
    // returned, pauses included.
    SetButtonsDimmed(1);
    work();
    SetButtonsDimmed(0);
}

void PaintFinishButton(int colour) {
    SetCtrlAttribute(calibPanels.panel, PANEL_BUTTONFINISHCALIB, ATTR_TEXT_BGCOLOR, colour);
}

} // namespace

// Work starts on EVENT_COMMIT only. Every event, the commit included, then goes to
// HelpOnRightClick, whose result the callback returns. The other button callbacks here follow the
// same pattern.
int CBF_ButtonSendPower(int, int, int event) {
    if (event == EVENT_COMMIT) {
        WhileBusy([] {
            // The steps after the question run also when the user declines: the factors are read and
            // polling shows the sensor as it is.
            if (ConfirmPopup("SEND POWER",
                             " Make sure, that the sensor shines on a WHITE target! \n Select a proper POWER "
                             "value that the RAW DATAS are within the dynamic range.  \n Repeat as long as "
                             "the intensity for the RAW DATAS is NOT OK."))
                SendCalibPara();
            // Leaves half a second between the send and the next request; it also runs when
            // nothing was sent.
            WaitBetweenSteps();
            GetCF();
            GetData();
        });
    }
    return HelpOnRightClick(event, " Send POWER value to sensor.");
}

int CBF_ButtonCalcCF(int, int, int event) {
    if (event == EVENT_COMMIT) {
        WhileBusy([] {
            // Whatever the calculation's outcome, the factors the boxes hold are sent and polling
            // shows their effect.
            CalcCF();
            // Has to follow CalcCF, since the boxes are read as they stand now; sent earlier, the
            // previous factors would go out.
            SendCF();
            WaitBetweenSteps();
            GetData();
        });
    }
    return HelpOnRightClick(event, " Calculate the calibration factors for RED, GREEN and BLUE. ");
}

int CBF_ButtonFinishCalib(int, int, int event) {
    if (event == EVENT_COMMIT) {
        // Painted before the popup opens, so the button is red while the message waits as well as
        // during the work.
        PaintFinishButton(kFinishRed);
        WhileBusy([] {
            // The message only informs: there is no answer to test, unlike the ConfirmPopup of
            // SEND POWER, and FinishCalibration follows as soon as the call returns.
            MessagePopup("INFO!", kFinishHelpText);
            FinishCalibration();
            PaintFinishButton(kFinishGrey);
        });
    }
    return HelpOnRightClick(event, kFinishHelpText);
}

int CBF_ButtonGo(int, int, int event) {
    if (event == EVENT_COMMIT) WhileBusy(GetData);
    return HelpOnRightClick(event, " Starts data transfer of RAW DATAS and CALIBRATED DATAS from sensor to "
                                   "PC. \n The data are shown in the displays and in the color bars.");
}

int CBF_ButtonStop(int, int, int event) {
    // Clears the run flag and nothing else: this callback neither closes the line nor touches the
    // busy group.
    if (event == EVENT_COMMIT) Program().transactionState.poll = 0;
    return HelpOnRightClick(event, " Stops data transfer from sensor to PC.");
}

int CBF_ButtonGetCF(int, int, int event) {
    if (event == EVENT_COMMIT) WhileBusy(GetCF);
    return HelpOnRightClick(event,
                            " Calibration factors for RED,GREEN and BLUE will be read from the sensor.");
}

int CBF_ButtonSendCF(int, int, int event) {
    if (event == EVENT_COMMIT) WhileBusy(SendCF);
    return HelpOnRightClick(
        event, " Calibration factors for RED,GREEN and BLUE will be send to the EEPROM of the sensor.");
}

} // namespace calib
