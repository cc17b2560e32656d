// SPDX-License-Identifier: Apache-2.0
#include "scope/teach/meanvalueteach.h"

#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"
#include "scope/live/liveloop.h"
#include "scope/modes/panelmodes.h"
#include "scope/teach/meanvalue.h"
#include "scope/teach/zoomview.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

#include <algorithm>

namespace {

using meanvalue::kCaptureRows;
using meanvalue::kColumns;

// Runs the mean-value teach panel, whose controls hold the working state: the frame counter, the
// capture table, the mean row and the deviation fields. Capture, Undo and an edit in the table end
// in Recompute, which reads the counted rows back and shows new statistics. TeachToTable takes
// these displayed results and writes one row of the teach table on the main panel. The frames come
// from the polling loop through frameVars, so opening the panel starts polling when none is
// running.
int Tp() {
    return panels.teachp;
}

int Read(int panel, int control) {
    int value = 0;
    GetCtrlVal(panel, control, value);
    return value;
}

// The frame counter lives in its display, as the panel shows it.
int Counter() {
    return std::clamp(Read(Tp(), TEACHP_DISPTPCOUNTER), 0, kCaptureRows);
}
void ShowCounter(int n) {
    SetCtrlVal(Tp(), TEACHP_DISPTPCOUNTER, n);
}

// Here row counts from 1, as the table does, while the values count from 0, hence c + 1 for the
// column.
void WriteCaptureRow(int row, const uint16_t (&values)[kColumns]) {
    for (int c = 0; c < kColumns; ++c)
        SetTableCellVal(Tp(), TEACHP_GRIDTPVALUES, c + 1, row, static_cast<int>(values[c]));
}

void ShowStats(const meanvalue::Stats& s) {
    for (int c = 0; c < kColumns; ++c)
        SetTableCellVal(Tp(), TEACHP_GRIDTPMEAN, c + 1, 1, static_cast<int>(s.mean[c]));
    SetCtrlVal(Tp(), TEACHP_DISPTPMAXDELTAXY, s.maxDeltaXY);
    SetCtrlVal(Tp(), TEACHP_DISPTPMAXDELTAINT, s.maxDeltaInt);
}

// Mean and deviations of the first n rows of the capture table, as the user sees them (typed values
// included, kept to what a word holds).
void Recompute() {
    // Only the first n rows of the local array are filled and used. With a counter of 0 Compute
    // returns zeros, which clears the displayed statistics.
    const int n = Counter();
    uint16_t rows[kCaptureRows][kColumns];
    for (int k = 0; k < n; ++k)
        for (int c = 0; c < kColumns; ++c) {
            int v = 0;
            GetTableCellVal(Tp(), TEACHP_GRIDTPVALUES, c + 1, k + 1, v);
            // A typed 70000 becomes 65535 and -5 becomes 0; the cast alone would wrap 70000 to
            // 4464.
            rows[k][c] = static_cast<uint16_t>(std::clamp(v, 0, 65535));
        }
    ShowStats(meanvalue::Compute(rows, n));
}

void Capture() {
    // The count is held to 99 before 1 is added, so with a full table each further capture
    // overwrites row 100.
    const int n = std::min(Counter(), kCaptureRows - 1) + 1;
    ShowCounter(n);
    SetActiveTableCell(Tp(), TEACHP_GRIDTPVALUES, 1, n);
    // The newest frame of the polling loop; a capture requests none of its own.
    const FrameVars& f = frameVars;
    WriteCaptureRow(n, {f.dataR, f.dataG, f.dataB, f.dataX, f.dataY, f.dataINT});
    Recompute();
}

void Undo() {
    int n = Counter();
    if (n > 0) --n;
    ShowCounter(n);
    // With 20 frames left the active cell goes to row 15; with 3 left it stays at row 1, the first
    // there is.
    SetActiveTableCell(Tp(), TEACHP_GRIDTPVALUES, 1, std::max(n - 5, 1));
    // As n is already lowered, the removed frame sits in row n + 1, at most row 100. With nothing
    // captured this clears row 1.
    WriteCaptureRow(n + 1, {});
    Recompute();
}

void Reset() {
    ShowCounter(0);
    // Clears all rows and not just the counted ones, since values can also have been typed below
    // the last captured row.
    for (int row = 1; row <= kCaptureRows; ++row)
        WriteCaptureRow(row, {});
    SetActiveTableCell(Tp(), TEACHP_GRIDTPVALUES, 1, 1);
    ShowStats({});
}

void TeachToTable() {
    int mean[kColumns] = {};
    for (int c = 0; c < kColumns; ++c)
        GetTableCellVal(Tp(), TEACHP_GRIDTPMEAN, c + 1, 1, mean[c]);
    // The row field counts from 0, the table rows from 1.
    const int row = Read(Tp(), TEACHP_TPROWNO) + 1;
    int cto = 0, ito = 0;
    // The present tolerances are read first, because NewTolerance hands them back for the
    // no-change choice.
    GetTableCellVal(panels.panel, PANEL_TEACHTABLE, 3, row, cto);
    GetTableCellVal(panels.panel, PANEL_TEACHTABLE, 5, row, ito);
    cto = meanvalue::NewTolerance(Read(Tp(), TEACHP_TPTEACHCTOWITH), Read(Tp(), TEACHP_TPVALUECTO),
                                  Read(Tp(), TEACHP_DISPTPMAXDELTAXY), cto);
    ito = meanvalue::NewTolerance(Read(Tp(), TEACHP_TPTEACHITOWITH), Read(Tp(), TEACHP_TPVALUEITO),
                                  Read(Tp(), TEACHP_DISPTPMAXDELTAINT), ito);
    // Evaluation mode 2 replaces whatever CTO the choice gave with a fixed 40; ITO is not
    // affected.
    if (Read(panels.panel, PANEL_EVALMODE) == 2) cto = 40;
    // Follows columns 1 to 5 of the teach table, so cto at index 2 returns to column 3 and ito at
    // index 4 to column 5, where they were read.
    const int words[] = {mean[meanvalue::kX], mean[meanvalue::kY], cto, mean[meanvalue::kInt], ito};
    for (int c = 0; c < 5; ++c)
        SetTableCellVal(panels.panel, PANEL_TEACHTABLE, c + 1, row, words[c]);
}

} // namespace

int CBF_ButtonTeachMeanVal(int, int, int event) {
    if (event == EVENT_COMMIT) {
        DisplayPanel(Tp());
        DimTeachPanelByEvalmode();
        CloseZoomGraph();
        // The panel takes the frames of a loop that already polls; otherwise it starts GO's.
        if (Program().transactionState.poll == 0) StartLivePolling();
    }
    return HelpOnRightClick(event, " Opens a panel to teach a mean value.");
}

int CBF_ButtonTpCapture(int, int, int event) {
    if (event == EVENT_COMMIT) Capture();
    return HelpOnRightClick(
        event, " Get frame of R,G,B,X,Y,INT \n respectively R,G,B,s,i,M \n and assign to table.");
}

int CBF_ButtonTpUndo(int, int, int event) {
    if (event == EVENT_COMMIT) Undo();
    return HelpOnRightClick(event, " Remove the last frame from table.");
}

int CBF_ButtonTpResetTable(int, int, int event) {
    if (event == EVENT_COMMIT) Reset();
    return HelpOnRightClick(event, " Set all table cell to 0.");
}

int CBF_ButtonTpTeachToTable(int, int, int event) {
    if (event == EVENT_COMMIT) TeachToTable();
    return HelpOnRightClick(
        event, " Mean values are assigned to the \n COLOR TEACH TABLE row selected \n in the ROW "
               "No.: function field.");
}

int CBF_ButtonTpClose(int, int, int event) {
    // Hides the panel only: a loop it started goes on polling.
    if (event == EVENT_COMMIT) HidePanel(Tp());
    return HelpOnRightClick(event, " Close PANEL and return to MAIN PANEL.");
}

int CBF_GridTpValues(int, int, int event) {
    // An edit changes the statistics only when its row lies within the frame counter; Recompute
    // does not read the rows below.
    if (event == EVENT_COMMIT) Recompute();
    return HelpOnRightClick(event, " Table to list the captured values.");
}
