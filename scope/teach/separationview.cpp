// SPDX-License-Identifier: Apache-2.0
#include "scope/teach/separationview.h"
#include "link/sensorwords.h"
#include "rte/controls/graph.h"
#include "rte/controls/tablerows.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"
#include "scope/teach/rowcolors.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

#include <string>
#include <vector>

namespace {

// Compares the taught colours pair by pair and shows the result as a coloured list.
// RefreshSeparation is the centre: it reads the panel into the shared state g, has
// separation::Pairs work out the pairs, writes the list and then brings the marks of the chosen
// pair up to date. StartSeparationView fills the list once and hooks the refresh to changes of the
// teach table; a new margin calls it as well. A selection in the list reads nothing again and only
// sets the chosen rows and redraws their marks. The getters hand out what the last refresh left in
// g.
constexpr int kAtRiskColour = 0xFFB4B4;
constexpr int kCloseColour = 0xFFE08C;
constexpr int kOkColour = 0xFFFFFF;
constexpr int kLinkColour = 0x404040;
// Has to equal the number of texts ShowList pushes per pair, since the texts go to the table as
// one flat run cut into rows of this width.
constexpr int kColumns = 5;

struct SeparationState {
    separation::TeachRows rows{};
    int active = 0;
    int margin = separation::kDefaultMargin;
    std::vector<separation::Pair> pairs;
    // Row count last given to the list, kept so that an edit which leaves the number of pairs
    // unchanged does not resize the table.
    int shownRows = 0;
    // The pair chosen in the list, by its rows, and what marks it on the tolerance graph.
    int chosenA = -1, chosenB = -1;
    // Plot handles of the marks, so that they can be taken off one by one while the taught circles
    // on the same graph stay.
    std::vector<int> marks;
} g;

int Main() {
    return panels.panel;
}

// There is no default case, so a compiler can warn about a verdict added later; Ok leaves the
// switch and gets white.
int VerdictColour(separation::Verdict v) {
    switch (v) {
    case separation::Verdict::AtRisk:
        return kAtRiskColour;
    case separation::Verdict::Close:
        return kCloseColour;
    case separation::Verdict::Ok:
        break;
    }
    return kOkColour;
}

// Table cells count from 1 with the column first, while g.rows counts from 0 with the row first:
// word 2 of row 0 is cell (3, 1). All 31 rows are read, and g.active says how many of them take
// part.
void ReadTable() {
    for (int row = 0; row < static_cast<int>(kTeachRows); ++row)
        for (int c = 0; c < static_cast<int>(kRowWords); ++c) {
            int value = 0;
            GetTableCellVal(Main(), PANEL_TEACHTABLE, c + 1, row + 1, value);
            g.rows[row][c] = static_cast<uint16_t>(value);
        }
    GetCtrlVal(Main(), PANEL_MAXCOLNO, g.active);
    GetCtrlVal(Main(), PANEL_SEPMARGIN, g.margin);
}

// The whole list in one write: up to 465 rows after every edit of the table.
void ShowList() {
    const int n = static_cast<int>(g.pairs.size());
    if (n != g.shownRows) {
        SetNumTableRows(Main(), PANEL_SEPTABLE, n);
        g.shownRows = n;
    }
    std::vector<std::string> texts;
    std::vector<int> colours;
    texts.reserve(g.pairs.size() * kColumns);
    colours.reserve(g.pairs.size());
    for (const separation::Pair& p : g.pairs) {
        texts.push_back(separation::RowsText(p));
        texts.push_back(separation::OneDecimalText(p.distance));
        texts.push_back(separation::OneDecimalText(p.margin));
        texts.push_back(p.bandsOverlap ? "overlap" : "apart");
        texts.push_back(separation::VerdictLabel(p.verdict));
        colours.push_back(VerdictColour(p.verdict));
    }
    // The texts run pair after pair, five each, with one colour per pair: 3 pairs give 15 texts
    // and 3 colours. An empty list has already been cut to 0 rows and has nothing to write.
    if (n > 0) SetTableRowsText(Main(), PANEL_SEPTABLE, 1, kColumns, texts, colours);
}

void ClearMarks() {
    for (int plot : g.marks)
        DeleteGraphPlot(Main(), PANEL_GRAPHDATA1, plot, VAL_DELAYED_DRAW);
    // The handles are dropped with their plots, so a second call deletes nothing twice.
    g.marks.clear();
}

// Both circles drawn wider in their row colours and a line between their centres.
void MarkChosenPair() {
    ClearMarks();
    // -1 in chosenA stands for no choice; the return also keeps it from being used as a row index
    // below.
    if (g.chosenA < 0) return;
    for (int row : {g.chosenA, g.chosenB}) {
        const uint16_t* w = g.rows[row];
        const int colour = rowColours.colorArray[row];
        // Two rings inside and two outside the circle: CTO 40 gives radii 38.5, 39.25, 40.75 and
        // 41.5.
        for (double grow : {-1.5, -0.75, 0.75, 1.5}) {
            const double r = w[separation::kCto] + grow;
            // A small CTO leaves no room for the inner rings: CTO 1 gives -0.5, which is skipped,
            // and 0.25, which is drawn.
            if (r <= 0) continue;
            g.marks.push_back(PlotArc(Main(), PANEL_GRAPHDATA1, w[0] - r, w[1] - r, w[0] + r, w[1] + r, 0.0,
                                      360.0, colour));
        }
    }
    const double x[] = {static_cast<double>(g.rows[g.chosenA][0]), static_cast<double>(g.rows[g.chosenB][0])};
    const double y[] = {static_cast<double>(g.rows[g.chosenA][1]), static_cast<double>(g.rows[g.chosenB][1])};
    g.marks.push_back(PlotXY(Main(), PANEL_GRAPHDATA1, x, y, 2, kLinkColour));
}

// Looks for the pair by its two rows and not by its place in the list, because a refresh can move
// it. The rows must match in the same order, a with a and b with b.
int IndexOfChosen() {
    for (std::size_t k = 0; k < g.pairs.size(); ++k)
        if (g.pairs[k].a == g.chosenA && g.pairs[k].b == g.chosenB) return static_cast<int>(k);
    return -1;
}

void OnTableChanged() {
    RefreshSeparation();
}

} // namespace

void LabelSeparationColumns(int calcmode) {
    // Column 4 holds the "overlap" or "apart" text from ShowList.
    SetTableColumnLabel(Main(), PANEL_SEPTABLE, 4,
                        RowWordName(CalcModeOf(static_cast<uint16_t>(calcmode)), kRowInt));
}

void StartSeparationView() {
    int calcmode = 0;
    GetCtrlVal(Main(), PANEL_CALCMODE, calcmode);
    LabelSeparationColumns(calcmode);
    WatchTableContents(Main(), PANEL_TEACHTABLE, OnTableChanged);
    RefreshSeparation();
}

void RefreshSeparation() {
    ReadTable();
    // Replaces the whole vector, so references to single pairs taken before a refresh must not be
    // used after it.
    g.pairs = separation::Pairs(g.rows, g.active, g.margin);
    ShowList();
    // The chosen pair stays chosen where it moved to, and its marks follow its rows.
    const int chosen = IndexOfChosen();
    // The pair is gone, for example when MAXCOL-No. drops from 10 to 5 and one of its rows was 7.
    // The choice is forgotten, so it does not come back when the row becomes active again.
    if (chosen < 0) {
        g.chosenA = g.chosenB = -1;
        ClearMarks();
        return;
    }
    // Comes after ShowList, which has given the table enough rows for this one to exist.
    SetActiveTableCell(Main(), PANEL_SEPTABLE, 1, chosen + 1);
    MarkChosenPair();
}

// A reference into the live state: the next refresh changes what the caller sees.
const separation::TeachRows& SeparationRows() {
    return g.rows;
}

int SeparationActiveRows() {
    return g.active;
}

int SeparationMargin() {
    return g.margin;
}

const std::vector<separation::Pair>& SeparationPairs() {
    return g.pairs;
}

int CBF_SepVisible(int panel, int control, int event) {
    if (event == EVENT_COMMIT) {
        int on = 0;
        GetCtrlVal(panel, control, on);
        SetCtrlAttribute(Main(), PANEL_SEPVIEW, ATTR_VISIBLE, on);
        // Both are set from the same switch value with opposite sense, so one of the two shows
        // after each commit.
        SetCtrlAttribute(Main(), PANEL_TEACHTABLE, ATTR_VISIBLE, !on);
    }
    return HelpOnRightClick(event, " Shows the SEPARATION of the taught colors in place of the \n"
                                   " COLOR TEACH TABLE, or the table again.");
}

int CBF_EditSepMargin(int, int, int event) {
    // The new margin is not passed on; ReadTable fetches it from the panel.
    if (event == EVENT_COMMIT) RefreshSeparation();
    return HelpOnRightClick(event, " Pairs of taught colors whose INT (M) bands overlap are shown as CLOSE \n"
                                   " when their tolerance circles are less than this far apart. \n"
                                   " The SIGNAL QUALITY readouts warn below the same margin.");
}

int CBF_SepTable(int panel, int control, int event) {
    if (event == EVENT_VAL_CHANGED) {
        int column = 1, row = 0;
        GetActiveTableCell(panel, control, column, row);
        // List rows count from 1 and pairs from 0. The test turns away row 0, the start value, and
        // rows beyond the pairs.
        if (row >= 1 && row <= static_cast<int>(g.pairs.size())) {
            g.chosenA = g.pairs[static_cast<std::size_t>(row - 1)].a;
            g.chosenB = g.pairs[static_cast<std::size_t>(row - 1)].b;
            MarkChosenPair();
        }
    }
    return HelpOnRightClick(
        event, " Every pair of active rows (0 to MAXCOL-No. - 1) of the COLOR TEACH TABLE: \n"
               " the distance of their colors, the margin between their circles (distance - CTO - CTO, \n"
               " negative: the circles overlap) and whether their INT (M) bands overlap. \n"
               " AT RISK: circles and bands overlap, the sensor cannot tell the two colors apart. \n"
               " CLOSE: the bands overlap and the circles are less than CLOSE UNDER apart. \n"
               " Select a pair to mark both circles in the graph.");
}
