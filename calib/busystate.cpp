// SPDX-License-Identifier: Apache-2.0
#include "calib/busystate.h"

#include "calib/calibstate.h"
#include "calib_uir.h"
#include "rte/eventloop.h"
#include "rte/panels/userint.h"

namespace calib {

namespace {
// Dims a fixed group of buttons, or enables them again when given 0, by walking one array: a
// button joins the busy state by being listed there.
constexpr int kBusyGroup[] = {PANEL_BUTTONSENDPOWER, PANEL_BUTTONSENDCF, PANEL_BUTTONGETCF,
                              PANEL_BUTTONGO,        PANEL_BUTTONCALCCF, PANEL_BUTTONFINISHCALIB};
}

void SetButtonsDimmed(int dim) {
    for (int control : kBusyGroup)
        SetCtrlAttribute(calibPanels.panel, control, ATTR_DIMMED, dim);
    // Drawn before the work starts.
    ProcessSystemEvents();
}

} // namespace calib
