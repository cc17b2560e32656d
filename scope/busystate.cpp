// SPDX-License-Identifier: Apache-2.0
#include "scope/busystate.h"

#include "rte/eventloop.h"
#include "rte/panels/userint.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

namespace {
// Passes one dim value to a fixed group of main-panel controls, then lets pending events run
// before returning.
constexpr int kBusyGroup[] = {PANEL_CALCMODE,   PANEL_BUTTONSEND,       PANEL_BUTTONGET,       PANEL_BUTTONGO,
                              PANEL_BUTTONZOOM, PANEL_BUTTONAUTOADJUST, PANEL_BUTTONRESETTABLE};
}

// Callbacks, TCP data events among them, can run before this returns.
void SetButtonsDimmed(int dim) {
    for (int control : kBusyGroup)
        SetCtrlAttribute(panels.panel, control, ATTR_DIMMED, dim);
    // Drawn before the transfer starts.
    ProcessSystemEvents();
}
