// SPDX-License-Identifier: Apache-2.0
#include "calib/panelvalues.h"

#include "calib/calibstate.h"
#include "calib_uir.h"
#include "common/core/programstate.h"
#include "link/codec.h"
#include "rte/panels/userint.h"

namespace calib {

int PanelInt(int control) {
    int value = 0;
    GetCtrlVal(calibPanels.panel, control, value);
    return value;
}

uint16_t PanelWord(int control) {
    // The cast keeps the low 16 bits: 65537 in the box gives 1, and -1 gives 65535.
    return static_cast<uint16_t>(PanelInt(control));
}

void ShowFactors() {
    SetCtrlVal(calibPanels.panel, PANEL_CFR, static_cast<int>(Program().calibFactors.cfrot));
    SetCtrlVal(calibPanels.panel, PANEL_CFG, static_cast<int>(Program().calibFactors.cfgruen));
    SetCtrlVal(calibPanels.panel, PANEL_CFB, static_cast<int>(Program().calibFactors.cfblau));
    // Takes away red left by an earlier MarkFactorsNotStored(true), which would otherwise make the
    // new figures look unconfirmed.
    MarkFactorsNotStored(false);
}

void MarkFactorsNotStored(bool marked) {
    // The three boxes change colour together because the mark stands for the whole set.
    for (int box : {PANEL_CFR, PANEL_CFG, PANEL_CFB})
        SetCtrlAttribute(calibPanels.panel, box, ATTR_TEXT_COLOR, marked ? 0xFF0000 : 0x000000);
}

} // namespace calib
