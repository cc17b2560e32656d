// SPDX-License-Identifier: Apache-2.0
#include "calib/calibcallbacks.h"

#include "calib/calibstate.h"
#include "calib/sequences.h"
#include "common/connection.h"
#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "common/interfacepanel.h"
#include "rte/eventloop.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"

#include <iterator>
#include <utility>

namespace calib {

namespace {

// Controls whose only reaction is their help text on a right click: the edit boxes read by the
// sequences, the bars and the status display.
struct HelpOnly {
    const char* callback;
    const char* text;
};
constexpr HelpOnly kHelpOnly[] = {
    {"CBF_EditPower",
     " EDIT BOX POWER: \n Select the intensity of the transmitter LED. \n 0 = no intensity,  "
     "1000 = full intensity."},
    {"CBF_EditCFR", " Edit Box for the calibration factor. "},
    {"CBF_EditCFG", " Edit Box for the calibration factor. "},
    {"CBF_EditCFB", " Edit Box for the calibration factor. "},
    {"CBF_EditSetValue", " If PMOD=STAT. \n Choose the setvalue for RED,GREEN and BLUE. "},
    {"CBF_EditMaxDelta", " Choose the maximum DELTA value of RED,GREEN and BLUE. "},
    {"CBF_DispBarsRAW", " Displays the RAW values of RED, GREEN and BLUE."},
    {"CBF_DispBars", " Displays the calibrated values of RED, GREEN and BLUE. \n Formula: CALIBRATED DATA = "
                     "(RAW DATA * CF) / 1000 "},
    {"CBF_DispStatus", " Displays serial interface status messages."},
};

template <std::size_t I> int HelpOnlyCallback(int, int, int event) {
    return HelpOnRightClick(event, kHelpOnly[I].text);
}

// The fold over the comma operator makes one registration per index, in table order: I = 0 binds
// CBF_EditPower, I = 1 binds CBF_EditCFR. A new table row is therefore bound without a change
// here.
template <std::size_t... I> void RegisterHelpOnly(std::index_sequence<I...>) {
    (RegisterCtrlCallback(kHelpOnly[I].callback, HelpOnlyCallback<I>), ...);
}

// Closing the panel has to end a running poll as well as the event loop: clearing poll stops
// GetData at its next test of the flag, and closing makes a GetData call that a sequence still
// makes afterwards return at once.
int CBF_P(int, int event) {
    if (event == EVENT_CLOSE) {
        Program().transactionState.poll = 0;
        calibShell.closing = true;
        QuitUserInterface(0);
    }
    return 0;
}

} // namespace

// StartCalib calls this before LoadCalibPanels, so the names are already bound when the panels
// load.
void RegisterCalibCallbacks() {
    RegisterHelpOnly(std::make_index_sequence<std::size(kHelpOnly)>{});
    RegisterPanelCallback("CBF_P", CBF_P);
    RegisterInterfacePanelCallbacks();
    RegisterCtrlCallback("CBF_ButtonSendPower", CBF_ButtonSendPower);
    RegisterCtrlCallback("CBF_ButtonCalcCF", CBF_ButtonCalcCF);
    RegisterCtrlCallback("CBF_ButtonFinishCalib", CBF_ButtonFinishCalib);
    RegisterCtrlCallback("CBF_ButtonGo", CBF_ButtonGo);
    RegisterCtrlCallback("CBF_ButtonStop", CBF_ButtonStop);
    RegisterCtrlCallback("CBF_ButtonGetCF", CBF_ButtonGetCF);
    RegisterCtrlCallback("CBF_ButtonSendCF", CBF_ButtonSendCF);
}

} // namespace calib
