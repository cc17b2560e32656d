// SPDX-License-Identifier: Apache-2.0
#include "scope/teach/teachtable.h"

#include "link/codec.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"
#include "scope/teach/rowcolors.h"
#include "scope/teach/teachlogic.h"
#include "scope/teach/zoomview.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

namespace {

// Writes measured colours or reset values straight into the cells of the teach table on the main
// panel. Both buttons first put the zoom graph behind, then work on the table. Teaching takes X
// and Y from the readouts and the intensity and colour from frameVars, and builds the row with
// teachlogic::TaughtRow.
int Main() {
    return panels.panel;
}

int ReadMain(int control) {
    int value = 0;
    GetCtrlVal(Main(), control, value);
    return value;
}

// Words count from 0 and table cells from 1, column first, so word 0 of row 0 goes to cell (1, 1).
void WriteRow(int row, const teachlogic::RowWords& words) {
    for (int c = 0; c < static_cast<int>(kRowWords); ++c)
        SetTableCellVal(Main(), PANEL_TEACHTABLE, c + 1, row + 1, static_cast<int>(words[c]));
}

void TeachDataTo() {
    // The readouts, not the frame: after a drag in the zoom graph they hold the cursor position.
    frameVars.dataX = static_cast<uint16_t>(ReadMain(PANEL_DISPX));
    frameVars.dataY = static_cast<uint16_t>(ReadMain(PANEL_DISPY));
    const int row = ReadMain(PANEL_NO);
    // A number outside 0 to 30 leaves the table and No.: as they are, though dataX and dataY have
    // already taken the readouts.
    if (row < 0 || row > teachlogic::kLastRow) return;
    WriteRow(row, teachlogic::TaughtRow(frameVars.dataX, frameVars.dataY, frameVars.dataINT,
                                        ReadMain(PANEL_EVALMODE), ReadMain(PANEL_PMODE)));
    SetCtrlVal(Main(), PANEL_NO, teachlogic::NextRowNumber(row, ReadMain(PANEL_INC) != 0));
    // Uses the row read before No.: moved on: teaching row 5 with auto increment sets the field to
    // 6 and still colours row 5.
    if (UseMeasuredColour()) SetRowColor(row, frameVars.dataRGB);
}

void ResetTable() {
    // Teaching starts again at the first row. The row colours are not reset.
    SetCtrlVal(Main(), PANEL_NO, 0);
    const teachlogic::RowWords reset{1, 1, 1, 1, 1};
    for (int row = 0; row < teachlogic::kRows; ++row)
        WriteRow(row, reset);
}

} // namespace

int CBF_ButtonTeachDataTo(int, int, int event) {
    if (event == EVENT_COMMIT) {
        CloseZoomGraph();
        TeachDataTo();
    }
    return HelpOnRightClick(event,
                            " Current measured values (X,Y,INT respectively s,i,M) are assigned to the \n "
                            "COLOR TEACH TABLE row selected in the No.: function field.");
}

int CBF_ButtonResetTable(int, int, int event) {
    if (event == EVENT_COMMIT) {
        CloseZoomGraph();
        ResetTable();
    }
    return HelpOnRightClick(event, " Reset the COLOR TEACH TABLE. \n All cells are set to 1.");
}
