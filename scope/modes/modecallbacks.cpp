// SPDX-License-Identifier: Apache-2.0
#include "scope/modes/modecallbacks.h"

#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "link/codec.h"
#include "rte/core/popups.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"
#include "scope/busystate.h"
#include "scope/live/colorgroups.h"
#include "scope/modes/panelmodes.h"
#include "scope/params/paramtransfer.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

namespace {

// Reads both controls whichever one was changed, because WarnIfTooManyColours judges the pair from
// the variables and not from the panel.
void ReadMaxcolAndOutmode() {
    int value = 0;
    GetCtrlVal(panels.panel, PANEL_MAXCOLNO, value);
    Program().paramVars.maxcolno = static_cast<uint16_t>(value);
    GetCtrlVal(panels.panel, PANEL_OUTMODE, value);
    Program().paramVars.outmode = static_cast<uint16_t>(value);
}

} // namespace

// The switch's value picks the view: nonzero shows the parameter controls, 0 the teach table.
int CBF_ParaVisible(int panel, int control, int event) {
    if (event == EVENT_COMMIT) {
        int on = 0;
        GetCtrlVal(panel, control, on);
        if (on)
            ShowParameterView();
        else
            ShowTeachTableView();
    }
    return HelpOnRightClick(event, " Hide or show COLOR TEACH TABLE.");
}

// ShowSource reads the selector itself, so no value is passed on.
int CBF_SelectSource(int, int, int event) {
    if (event == EVENT_COMMIT) ShowSource();
    return HelpOnRightClick(event, " Select a signal to be displayed in the graph.");
}

// Changes the panel and the variables only; unlike CBF_Calcmode it starts no transfer to the
// sensor.
int CBF_Evalmode(int, int, int event) {
    if (event == EVENT_COMMIT) AdaptEvalmode();
    return HelpOnRightClick(event, "see manual.");
}

int CBF_Calcmode(int, int, int event) {
    if (event == EVENT_COMMIT) {
        // The sensor computes the coordinates: it gets the new mode at once, into its RAM.
        SelectTarget(RAM);
        // The buttons stay dimmed across both the transfer and the relabelling, so they come back
        // when the panel shows the new mode.
        SetButtonsDimmed(1);
        SendPara();
        // Reads the mode from the control again and renames columns, readouts, list entries and
        // axes to X/Y INT or s/i M.
        AdaptCalcmode();
        SetButtonsDimmed(0);
    }
    return HelpOnRightClick(
        event, " Select a calculation mode: \n X/Y  INT = X/Y pairs and intensity. \n s/i  M   = s/i "
               "pairs and M.");
}

int CBF_EditTrigger(int, int, int event) {
    // Trigger and external teach exclude each other: choosing trigger value 1 or 2 also sets
    // EXTEACH to 0 and dims it.
    if (event == EVENT_COMMIT) AdaptTrigger();
    return HelpOnRightClick(
        event,
        " Select the trigger mode for the sensor. \n CONT: Continuous color detection (no trigger event "
        "required). \n EXT1: Color detection as long as trigger (IN0) is high. \n       When trigger goes "
        "low, the last detected color will be hold at the output. \n EXT2: Color detection as long as "
        "trigger (IN0) is high. \n       When trigger goes low, fail condition is output. ");
}

int CBF_EditExteach(int, int, int event) {
    // The counterpart of CBF_EditTrigger: any external teach value from 1 to 3 sets TRIGGER to 0
    // and dims it. Values 2 and 3 also force PMODE to 0.
    if (event == EVENT_COMMIT) AdaptExteach();
    return HelpOnRightClick(
        event, " Select external teach mode. \n OFF : no external teach. \n ON  : external teach "
               "to all rows of color teach table (see manual). \n ON 1: external teach to row 0 "
               "of color teach table. \n ");
}

int CBF_EditMaxcolNo(int, int, int event) {
    if (event == EVENT_COMMIT) {
        ReadMaxcolAndOutmode();
        // The warning corrects nothing. With 8 colours and a direct output mode the popup appears,
        // the value stays 8, and table rows 1 to 8 are still marked active.
        WarnIfTooManyColours();
        MarkActiveRows();
    }
    return HelpOnRightClick(
        event,
        " Select the number of color-vectors in the COLOR TEACH TABLE to be checked (beginning from row 0). "
        "\n Aktive rows are labelled green, inaktive are labelled red. \n If OUTMODE = BINARY the maximum "
        "number of colors to be checked is 31. \n If OUTMODE = DIRECT HI or DIRECT LO the maximum number of "
        "colors is 5.");
}

int CBF_EditOutmode(int, int, int event) {
    if (event == EVENT_COMMIT) {
        ReadMaxcolAndOutmode();
        // One change can raise two popups: this one for more than 5 colours, and the one below for
        // colour groups. Both concern the direct modes only, so BINARY raises neither. The row
        // marks need no update here, as OUTMODE does not alter the number of active rows.
        WarnIfTooManyColours();
        // Uses colour groups as last read, not the switch.
        if (Program().paramVars.outmode != kOutmodeBinary && Program().paramVars.colorgroup == 1 &&
            AnyGroupAboveFour())
            MessagePopup("INFO!", kGroupWarning);
    }
    return HelpOnRightClick(
        event,
        " Select how to control the 5 digital outputs. \n BINARY   : If a color (row 0-30 in the COLOR TEACH "
        "TABLE) is detected, \n            this color is displayed in C-No: and is set binary to the digital "
        "outputs (OUT0-OUT4). \n DIRECT LO: The maximum number of colors to be taught is 5. \n            If "
        "a "
        "color (row 0-4 in the COLOR TEACH TABLE) is detected, \n            the special digital output is "
        "set to "
        "LO, all others are HI. \n DIRECT HI: The maximum number of colors to be taught is 5. \n            "
        "If a "
        "color (row 0-4 in the COLOR TEACH TABLE) is detected, \n            the special digital output is "
        "set to "
        "HI, all others are LO. \n If no color is detected, C-No: is 255.");
}

int CBF_EditPmode(int, int, int event) {
    // Swaps which controls can be used: the power slider and INTLIM for value 0, the two DYNWIN
    // limits for value 1.
    if (event == EVENT_COMMIT) AdaptPmode();
    return HelpOnRightClick(
        event, " Select the operating mode of automatic power correction at the transmitter unit. "
               "\n STAT: Transmitter power is constantly kept at the POWER-SLIDER value. \n DYN "
               ": Transmitter power is dynamically tuned in accordance with the amount of "
               "radiation that \n       is diffusely reflected from the target. Sensor should "
               "not exceed the dynamic range.");
}
