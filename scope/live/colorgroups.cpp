// SPDX-License-Identifier: Apache-2.0
#include "scope/live/colorgroups.h"

#include "common/core/programstate.h"
#include "link/codec.h"
#include "rte/core/popups.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

// Lets the user switch colour groups on and edit their numbers in a table on a separate panel, and
// warns when a number exceeds 4 while OUTMODE is not BINARY. The warning only informs: the switch
// and the table keep their values. Operating the switch checks the whole table, while editing a
// cell checks that cell alone.
const char* const kGroupWarning =
    " ATTENTION! \n If OUTMODE=DIRECT HI or DIRECT LO: \n 5 groups are possible! GROUP "
    "0,1,2,3,4. \n If OUTMODE=BINARY: \n 31 groups are possible. GROUP 0,1,2.....30.";

namespace {
constexpr int kMaxDirectGroup = 4;
} // namespace

// Table rows count from 1, so the loop includes kTeachRows itself. The scan ends at the first
// number above 4.
bool AnyGroupAboveFour() {
    for (int row = 1; row <= static_cast<int>(kTeachRows); ++row) {
        int group = 0;
        GetTableCellVal(panels.pgroup, PGROUP_GROUPTABLE, 1, row, group);
        if (group > kMaxDirectGroup) return true;
    }
    return false;
}

void CheckColorGroups() {
    int on = 0;
    GetCtrlVal(panels.pgroup, PGROUP_COLORGROUPS, on);
    Program().paramVars.colorgroup = static_cast<uint16_t>(on);
    SetCtrlAttribute(panels.panel, PANEL_DISPGROUP, ATTR_VISIBLE, on != 0);
    // The table is scanned only when the switch is on and the output mode is direct; one popup
    // covers however many rows are too high.
    if (on && Program().paramVars.outmode != kOutmodeBinary && AnyGroupAboveFour())
        MessagePopup("INFO!", kGroupWarning);
}

int CBF_ButtonColorGroups(int, int, int event) {
    if (event == EVENT_COMMIT) DisplayPanel(panels.pgroup);
    return HelpOnRightClick(event, " Open panel to create color groups.");
}

// Checks the active cell whether or not colour groups are switched on. With a direct output mode,
// 4 passes silently and 5 brings up the warning.
int CBF_EditGridGroups(int panel, int control, int event) {
    if (event == EVENT_COMMIT && Program().paramVars.outmode != kOutmodeBinary) {
        int column = 1;
        int row = 1;
        int group = 0;
        GetActiveTableCell(panel, control, column, row);
        GetTableCellVal(panel, control, column, row, group);
        if (group > kMaxDirectGroup) MessagePopup("INFO!", kGroupWarning);
    }
    return 0;
}

int CBF_EditColorGroups(int, int, int event) {
    if (event == EVENT_COMMIT) CheckColorGroups();
    return HelpOnRightClick(event, " Activate color groups.");
}

int CBF_ButtonResetGroupTable(int, int, int event) {
    if (event == EVENT_COMMIT)
        for (int row = 1; row <= static_cast<int>(kTeachRows); ++row)
            SetTableCellVal(panels.pgroup, PGROUP_GROUPTABLE, 1, row, 0);
    return HelpOnRightClick(event, " Reset the GROUP TABLE. \n All cells are set to 0.");
}

int CBF_ButtonGroupPanelClose(int, int, int event) {
    if (event == EVENT_COMMIT) HidePanel(panels.pgroup);
    return HelpOnRightClick(event, " Close PANEL and return to MAIN PANEL.");
}
