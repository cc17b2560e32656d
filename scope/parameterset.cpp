/*
 * Moves the parameter set between the panel controls and paramVars, in both directions. The single
 * values of the main panel go through one table that both directions share, so a control added
 * there is read and written alike. The colour group switch, the group table and the teach table
 * are handled separately. Only values are moved; dimming and labels are left to the mode handlers.
 */
#include "scope/parameterset.h"

#include "link/codec.h"
#include "rte/userint.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

namespace {

// The main-panel controls of parameter words 0 to 12, in image order.
struct WordControl {
    int control;
    // A pointer to member, so the table names the field without being tied to one ParameterVars
    // object.
    uint16_t ParameterVars::*word;
};
constexpr WordControl kMainPanelWords[] = {
    {PANEL_POWER, &ParameterVars::power},       {PANEL_PMODE, &ParameterVars::pmode},
    {PANEL_AVERAGE, &ParameterVars::average},   {PANEL_EVALMODE, &ParameterVars::evalmode},
    {PANEL_HOLD, &ParameterVars::hold},         {PANEL_INTLIM, &ParameterVars::intlim},
    {PANEL_MAXCOLNO, &ParameterVars::maxcolno}, {PANEL_OUTMODE, &ParameterVars::outmode},
    {PANEL_TRIGGER, &ParameterVars::trigger},   {PANEL_EXTEACH, &ParameterVars::exteach},
    {PANEL_CALCMODE, &ParameterVars::calcmode}, {PANEL_DYNWINLO, &ParameterVars::dynwinlo},
    {PANEL_DYNWINHI, &ParameterVars::dynwinhi},
};

uint16_t ReadWord(int panel, int control) {
    int value = 0;
    GetCtrlVal(panel, control, value);
    return static_cast<uint16_t>(value);
}

// Column comes before row here, as in the table calls, while ctt is indexed by row first.
uint16_t ReadCell(int panel, int control, int column, int row) {
    int value = 0;
    GetTableCellVal(panel, control, column, row, value);
    return static_cast<uint16_t>(value);
}

} // namespace

void CopyPanelToVars() {
    ParameterVars& v = paramVars;
    for (const auto& wc : kMainPanelWords)
        v.*wc.word = ReadWord(panels.panel, wc.control);
    v.colorgroup = ReadWord(panels.pgroup, PGROUP_COLORGROUPS);
    // Tables count from 1 and the arrays from 0: the cell in column 3 of row 1 goes to ctt[0][2].
    for (int r = 1; r <= static_cast<int>(kTeachRows); ++r) {
        v.groupbuf[r - 1] = ReadCell(panels.pgroup, PGROUP_GROUPTABLE, 1, r);
        for (int c = 1; c <= static_cast<int>(kRowWords); ++c)
            v.ctt[r - 1][c - 1] = ReadCell(panels.panel, PANEL_TEACHTABLE, c, r);
    }
}

// Overwrites what the user has typed but not yet copied to the variables. The index shift is the
// same as in CopyPanelToVars and must stay so, or a round trip would move the cells.
void CopyVarsToPanel() {
    const ParameterVars& v = paramVars;
    for (const auto& wc : kMainPanelWords)
        SetCtrlVal(panels.panel, wc.control, static_cast<int>(v.*wc.word));
    SetCtrlVal(panels.pgroup, PGROUP_COLORGROUPS, static_cast<int>(v.colorgroup));
    for (int r = 1; r <= static_cast<int>(kTeachRows); ++r) {
        SetTableCellVal(panels.pgroup, PGROUP_GROUPTABLE, 1, r, static_cast<int>(v.groupbuf[r - 1]));
        for (int c = 1; c <= static_cast<int>(kRowWords); ++c)
            SetTableCellVal(panels.panel, PANEL_TEACHTABLE, c, r, static_cast<int>(v.ctt[r - 1][c - 1]));
    }
}
