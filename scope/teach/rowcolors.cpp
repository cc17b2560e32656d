// SPDX-License-Identifier: Apache-2.0
#include "scope/teach/rowcolors.h"

#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

// Holds the row colours and keeps the colour column of the teach table in step with them. The
// array is the master copy: ResetColorArray and the file loader change it without drawing, so
// PaintRowColorCells has to follow, while SetRowColor stores and paints in one call. The button
// handlers open the colour panel, take a colour set by hand and switch to the measured colour.
RowColours rowColours{};

namespace {
constexpr int kColourColumn = 6;
} // namespace

void ResetColorArray() {
    for (int k = 0; k < teachlogic::kColorArraySize; ++k)
        rowColours.colorArray[k] = teachlogic::DefaultRowColour(k);
}

void SetRowColor(int row, int colour) {
    if (row < 0 || row >= teachlogic::kColorArraySize) return;
    // Keeps the low 24 bits, so 0x12345678 is stored as 0x345678, which is within the range a
    // colour array file may hold.
    rowColours.colorArray[row] = colour & 0xFFFFFF;
    // An entry above kLastRow is stored but not painted, as PaintRowColorCells also stops at that
    // row. The table counts its rows from 1, hence row + 1.
    if (row <= teachlogic::kLastRow)
        SetTableCellBgColor(panels.panel, PANEL_TEACHTABLE, kColourColumn, row + 1,
                            rowColours.colorArray[row]);
}

void PaintRowColorCells() {
    for (int row = 0; row <= teachlogic::kLastRow; ++row)
        SetTableCellBgColor(panels.panel, PANEL_TEACHTABLE, kColourColumn, row + 1,
                            rowColours.colorArray[row]);
}

bool UseMeasuredColour() {
    int on = 0;
    GetCtrlVal(panels.srcp, SRCP_MEASUREDCOLOR, on);
    return on != 0;
}

int CBF_ButtonColor(int, int, int event) {
    if (event == EVENT_COMMIT) DisplayPanel(panels.srcp);
    return HelpOnRightClick(event, " Opens a panel to set the corresponding ROW colors.", "Info");
}

int CBF_ButtonSetRowColor(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    int row = 0;
    int colour = 0;
    GetCtrlVal(panels.srcp, SRCP_ROW, row);
    GetCtrlVal(panels.srcp, SRCP_COLOR, colour);
    SetRowColor(row, colour);
    return 0;
}

int CBF_EditSetColor(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    // On: taught rows take the measured colour, shown in the patch; off: colours are set by hand.
    const bool measured = UseMeasuredColour();
    for (int control : {SRCP_ROW, SRCP_COLOR, SRCP_BUTTONSETROWCOLOR})
        SetCtrlAttribute(panels.srcp, control, ATTR_DIMMED, measured ? 1 : 0);
    SetCtrlAttribute(panels.panel, PANEL_COLORPATCH, ATTR_VISIBLE, measured ? 1 : 0);
    return 0;
}
