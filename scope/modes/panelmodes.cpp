// SPDX-License-Identifier: Apache-2.0
#include "scope/modes/panelmodes.h"

#include "common/core/programstate.h"
#include "link/codec.h"
#include "link/sensorwords.h"
#include "rte/controls/graph.h"
#include "rte/core/popups.h"
#include "rte/panels/userint.h"
#include "scope/live/colorgroups.h"
#include "scope/live/livedisplay.h"
#include "scope/teach/separationview.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

namespace {

// Colours are written 0xRRGGBB: green for rows within MAXCOL-No., red for the rest.
constexpr int kActiveRowColour = 0x008000;
constexpr int kInactiveRowColour = 0xFF0000;
constexpr int kFixedCtoColour = 0xE8E8E8;

// A function and not a constant, because the panel handle is known only at run time.
int Main() {
    return panels.panel;
}

// Every mode handler reads its control through this. The cast keeps the low 16 bits, so a negative
// value would wrap: -1 becomes 65535.
uint16_t ReadMain(int control) {
    int value = 0;
    GetCtrlVal(Main(), control, value);
    return static_cast<uint16_t>(value);
}

// 1 greys the control out and 0 makes it usable, so callers can pass a comparison directly.
void Dim(int control, int dim) {
    SetCtrlAttribute(Main(), control, ATTR_DIMMED, dim);
}
void Show(int panel, int control, int visible) {
    SetCtrlAttribute(panel, control, ATTR_VISIBLE, visible);
}

// In EVALMODE 2 teaching writes the fixed colour tolerance 40: the CTO column is then shown greyed
// and cannot be edited, so nobody tunes a value the sensor ignores.
void SetCtoColumnFixed(bool fixed) {
    // Table columns and rows count from 1, hence column 3 for CTO and a row loop that includes
    // kTeachRows.
    SetTableColumnEditable(Main(), PANEL_TEACHTABLE, 3, !fixed);
    for (int row = 1; row <= static_cast<int>(kTeachRows); ++row)
        SetTableCellBgColor(Main(), PANEL_TEACHTABLE, 3, row, fixed ? kFixedCtoColour : VAL_WHITE);
}

// Texts that follow the calculation mode: {X/Y INT, s/i M}.
struct Label {
    int panel; // 0 = main, 1 = recorder, 2 = graph panel, 3 = mean-value teach panel
    int control;
    const char* text[2];
};

// The label tables are compile-time constants and cannot hold run-time handles, so they store a
// small number that is resolved here at each use. Any number other than 1 to 3 means the main
// panel.
int PanelOf(int which) {
    switch (which) {
    case 1:
        return panels.recp;
    case 2:
        return panels.graphp;
    case 3:
        return panels.teachp;
    default:
        return panels.panel;
    }
}

constexpr Label kMainLabels[] = {
    {0, PANEL_DISPX, {"X", "s"}},
    {0, PANEL_DISPY, {"Y", "i"}},
    {0, PANEL_DISPINT, {"INT", "M"}},
    {0, PANEL_QUALNOISEXY, {"NOISE X/Y", "NOISE s/i"}},
    {0, PANEL_QUALNOISEINT, {"NOISE INT", "NOISE M"}},
};
constexpr Label kOtherPanelLabels[] = {
    {1, RECP_DISPX, {"X", "s"}},
    {1, RECP_DISPY, {"Y", "i"}},
    {1, RECP_DISPINT, {"INT", "M"}},
    {2, GRAPHP_DISPX, {"X", "s"}},
    {2, GRAPHP_DISPY, {"Y", "i"}},
    {2, GRAPHP_DISPINT, {"INT", "M"}},
    {3, TEACHP_DISPTPMAXDELTAXY, {"MAX DELTA X/Y", "MAX DELTA s/i"}},
    {3, TEACHP_DISPTPMAXDELTAINT, {"MAX DELTA INT", "MAX DELTA M"}},
    {3, TEACHP_TPVALUECTO, {"VALUE CTO", "VALUE siTO"}},
    {3, TEACHP_TPVALUEITO, {"VALUE ITO", "VALUE MTO"}},
    {3, TEACHP_TPTEACHCTOWITH, {"TEACH CTO WITH", "TEACH siTO WITH"}},
    {3, TEACHP_TPTEACHITOWITH, {"TEACH ITO WITH", "TEACH MTO WITH"}},
};

struct ListItem {
    int panel;
    int control;
    // Position of the entry in the list control. Entries without a row in these tables, such as 1
    // of PANEL_SOURCE, keep their text in both modes.
    int index;
    const char* text[2];
};
constexpr ListItem kSourceItems[] = {{0, PANEL_SOURCE, 0, {"X/Y", "s/i"}},
                                     {0, PANEL_SOURCE, 2, {"INT", "M"}}};
constexpr ListItem kOtherPanelItems[] = {
    {2, GRAPHP_SIGNAL, 3, {"X", "s"}},
    {2, GRAPHP_SIGNAL, 4, {"Y", "i"}},
    {2, GRAPHP_SIGNAL, 5, {"INT", "M"}},
    {3, TEACHP_TPTEACHCTOWITH, 0, {"VALUE CTO", "VALUE siTO"}},
    {3, TEACHP_TPTEACHCTOWITH, 1, {"MAX DELTA (X/Y)", "MAX DELTA(s/i)"}},
    {3, TEACHP_TPTEACHCTOWITH, 2, {"MAX DELTA+VALUE CTO", "MAX DELTA+VALUE siTO"}},
    {3, TEACHP_TPTEACHITOWITH, 0, {"VALUE ITO", "VALUE MTO"}},
    {3, TEACHP_TPTEACHITOWITH, 1, {"MAX DELTA INT", "MAX DELTA M"}},
    {3, TEACHP_TPTEACHITOWITH, 2, {"MAX DELTA+VALUE ITO", "MAX DELTA+VALUE MTO"}},
};

// N is deduced from the table, so a new row needs no count elsewhere. mode indexes the text pair
// unchecked and must be 0 or 1; SetCalcmodeLabels returns early for other values.
template <std::size_t N> void ApplyLabels(const Label (&labels)[N], int mode) {
    for (const auto& l : labels)
        SetCtrlAttribute(PanelOf(l.panel), l.control, ATTR_LABEL_TEXT, l.text[mode]);
}
template <std::size_t N> void ApplyItems(const ListItem (&items)[N], int mode) {
    for (const auto& i : items)
        ReplaceListItem(PanelOf(i.panel), i.control, i.index, i.text[mode]);
}

// The teach panel's tables show three of the row words.
constexpr std::size_t kTeachPanelColumns[] = {kRowX, kRowY, kRowInt};

// Label and value backgrounds of the X (s) and Y (i) readouts.
struct ReadoutColours {
    int labelBg;
    int valueBg;
};
// Both colour pairs are indexed by calculation mode: first X/Y INT, then s/i M.
constexpr ReadoutColours kXColours[2] = {{0xE0E0E0, 0xFF0000}, {0x00FF00, 0xFF0000}};
constexpr ReadoutColours kYColours[2] = {{0xE0E0E0, 0x00FF00}, {0x80FFFF, 0xFFFF00}};

struct AxisRange {
    double xMax, yMax, intMax;
};
// Upper axis ends by calculation mode; the lower end is 0 throughout. In mode 1 the colour graph
// spans 0 to 10000 by 0 to 4000 and the intensity graph 0 to 1200.
constexpr AxisRange kAxes[2] = {{4096, 4096, 4096}, {10000, 4000, 1200}};

// The controls that belong to one of the two views of the main panel.
constexpr int kParameterViewControls[] = {PANEL_POWERBOX, PANEL_EVALBOX, PANEL_OUTPUTBOX};
// PANEL_BUTTONCOLORGROUPS is not listed although it belongs to this view: its visibility also
// depends on EVALMODE, so the two view functions set it themselves.
constexpr int kTeachTableViewControls[] = {PANEL_TEACHVIEW, PANEL_SEPVISIBLE};

} // namespace

// Stores the mode, then enables the controls it uses and dims the others. AdaptExteach relies on
// this to restore the dimming when external teach no longer dictates it.
void AdaptPmode() {
    Program().paramVars.pmode = ReadMain(PANEL_PMODE);
    switch (Program().paramVars.pmode) {
    case 0:
        Dim(PANEL_POWER, 0);
        Dim(PANEL_DYNWINLO, 1);
        Dim(PANEL_DYNWINHI, 1);
        Dim(PANEL_INTLIM, 0);
        break;
    case 1:
        Dim(PANEL_POWER, 1);
        Dim(PANEL_DYNWINLO, 0);
        Dim(PANEL_DYNWINHI, 0);
        // Set to 0 before dimming, since the operator cannot change it afterwards. Only the
        // control is written; the variable behind it follows at the next CopyPanelToVars.
        SetCtrlVal(Main(), PANEL_INTLIM, 0);
        Dim(PANEL_INTLIM, 1);
        break;
    // An unlisted value is stored, but the controls stay as they were.
    default:
        break;
    }
}

// Modes 0 to 2 report through the C-No display, mode 3 through the output lights. Mode 3 also
// fixes several other settings, which the first branch makes editable again.
void AdaptEvalmode() {
    Program().paramVars.evalmode = ReadMain(PANEL_EVALMODE);
    const int mode = Program().paramVars.evalmode;
    if (mode <= 2) {
        ShowOutputLights(false);
        Show(Main(), PANEL_DISPCOL, 1);
        SetCtoColumnFixed(mode == 2);
        // Leaving mode 3 only unlocks MAXCOL-No. and OUTMODE; they keep the 5 and BINARY forced
        // there until the operator changes them.
        Dim(PANEL_MAXCOLNO, 0);
        Show(Main(), PANEL_BUTTONCOLORGROUPS, 1);
        Dim(PANEL_OUTMODE, 0);
        // Auto adjust can be used in mode 0 only.
        Dim(PANEL_BUTTONAUTOADJUST, mode == 0 ? 0 : 1);
    } else if (mode == 3) {
        Show(Main(), PANEL_DISPCOL, 0);
        ShowOutputLights(true);
        HidePanel(panels.pgroup);
        // Hiding the panel alone would leave the groups switched on, so the switch is cleared as
        // well.
        SetCtrlVal(panels.pgroup, PGROUP_COLORGROUPS, 0);
        Show(Main(), PANEL_DISPGROUP, 0);
        Show(Main(), PANEL_BUTTONCOLORGROUPS, 0);
        SetCtoColumnFixed(false);
        SetCtrlVal(Main(), PANEL_MAXCOLNO, 5);
        Dim(PANEL_MAXCOLNO, 1);
        SetCtrlVal(Main(), PANEL_OUTMODE, kOutmodeBinary);
        Dim(PANEL_OUTMODE, 1);
        Dim(PANEL_BUTTONAUTOADJUST, 1);
        // MarkActiveRows works from the variable, not the control, so the forced 5 has to be read
        // back first. Rows 1 to 5 then turn green.
        Program().paramVars.maxcolno = ReadMain(PANEL_MAXCOLNO);
        MarkActiveRows();
    }
}

// Renames the five teach table headings, then leaves every other text to SetCalcmodeLabels. Table
// columns count from 1 and row words from 0, hence c + 1.
void AdaptCalcmode() {
    Program().paramVars.calcmode = ReadMain(PANEL_CALCMODE);
    const int mode = Program().paramVars.calcmode;
    if (mode == 0 || mode == 1)
        for (int c = 0; c < 5; ++c)
            SetTableColumnLabel(Main(), PANEL_TEACHTABLE, c + 1,
                                RowWordName(CalcModeOf(static_cast<uint16_t>(mode)), c));
    SetCalcmodeLabels();
}

// Reads the mode itself, so it also works when called without AdaptCalcmode. The early return
// matters because the mode indexes two-element arrays below.
void SetCalcmodeLabels() {
    Program().paramVars.calcmode = ReadMain(PANEL_CALCMODE);
    const int mode = Program().paramVars.calcmode;
    if (mode != 0 && mode != 1) return;

    ApplyLabels(kMainLabels, mode);
    SetCtrlAttribute(Main(), PANEL_DISPX, ATTR_LABEL_BGCOLOR, kXColours[mode].labelBg);
    SetCtrlAttribute(Main(), PANEL_DISPX, ATTR_TEXT_BGCOLOR, kXColours[mode].valueBg);
    SetCtrlAttribute(Main(), PANEL_DISPY, ATTR_LABEL_BGCOLOR, kYColours[mode].labelBg);
    SetCtrlAttribute(Main(), PANEL_DISPY, ATTR_TEXT_BGCOLOR, kYColours[mode].valueBg);
    if (mode == 1) DeleteGraphPlot(Main(), PANEL_GRAPHDATA1, VAL_ALL_PLOTS, VAL_IMMEDIATE_DRAW);
    SetAxisScalingMode(Main(), PANEL_GRAPHDATA1, VAL_X_AXIS, VAL_MANUAL, 0, kAxes[mode].xMax);
    SetAxisScalingMode(Main(), PANEL_GRAPHDATA1, VAL_LEFT_YAXIS, VAL_MANUAL, 0, kAxes[mode].yMax);
    SetAxisScalingMode(Main(), PANEL_GRAPHINT, VAL_LEFT_YAXIS, VAL_MANUAL, 0, kAxes[mode].intMax);
    ApplyItems(kSourceItems, mode);
    LabelSeparationColumns(mode);
    ApplyLabels(kOtherPanelLabels, mode);
    ApplyItems(kOtherPanelItems, mode);
    // The three measured words sit in table columns 4 to 6, so c = 0 names column 4 after kRowX
    // and c = 2 names column 6 after kRowInt.
    for (int c = 0; c < 3; ++c) {
        const char* name = RowWordName(CalcModeOf(static_cast<uint16_t>(mode)), kTeachPanelColumns[c]);
        SetTableColumnLabel(panels.teachp, TEACHP_GRIDTPVALUES, c + 4, name);
        SetTableColumnLabel(panels.teachp, TEACHP_GRIDTPMEAN, c + 4, name);
    }
}

// Decides who controls trigger and power. Value 0 leaves both to the operator, 1 takes over the
// trigger, and 2 and 3 take over the trigger and PMODE as well.
void AdaptExteach() {
    Program().paramVars.exteach = ReadMain(PANEL_EXTEACH);
    switch (Program().paramVars.exteach) {
    case 0:
    case 1:
        if (Program().paramVars.exteach == 1) SetCtrlVal(Main(), PANEL_TRIGGER, 0);
        Dim(PANEL_TRIGGER, Program().paramVars.exteach == 1);
        Dim(PANEL_PMODE, 0);
        Dim(PANEL_POWER, 0);
        // Must come last: the lines above enable POWER unconditionally, and with PMODE 1 this call
        // dims it again.
        AdaptPmode();
        break;
    case 2:
    case 3:
        SetCtrlVal(Main(), PANEL_TRIGGER, 0);
        Dim(PANEL_TRIGGER, 1);
        SetCtrlVal(Main(), PANEL_PMODE, 0);
        Dim(PANEL_PMODE, 1);
        // PMODE is held at 0 here, so AdaptPmode cannot decide the dimming. Value 2 leaves POWER
        // usable and dims the DYNWIN limits; value 3 does the opposite.
        Dim(PANEL_POWER, Program().paramVars.exteach == 3);
        Dim(PANEL_DYNWINLO, Program().paramVars.exteach == 2);
        Dim(PANEL_DYNWINHI, Program().paramVars.exteach == 2);
        break;
    default:
        break;
    }
}

// Trigger values 1 and 2 switch external teach off and lock it; 0 unlocks it without restoring an
// earlier choice.
void AdaptTrigger() {
    Program().paramVars.trigger = ReadMain(PANEL_TRIGGER);
    switch (Program().paramVars.trigger) {
    case 0:
        Dim(PANEL_EXTEACH, 0);
        break;
    case 1:
    case 2:
        SetCtrlVal(Main(), PANEL_EXTEACH, 0);
        Dim(PANEL_EXTEACH, 1);
        break;
    default:
        break;
    }
}

// Uses the stored maxcolno, which callers must refresh first. Table rows count from 1 but the
// colours from 0: with maxcolno 3, table rows 1 to 3 turn green, which are colours 0 to 2. The
// group table gets the same marks.
void MarkActiveRows() {
    const int active = Program().paramVars.maxcolno;
    for (int row = 1; row <= static_cast<int>(kTeachRows); ++row) {
        const int colour = row <= active ? kActiveRowColour : kInactiveRowColour;
        SetTableRowLabelColor(Main(), PANEL_TEACHTABLE, row, VAL_WHITE, colour);
        SetTableRowLabelColor(panels.pgroup, PGROUP_GROUPTABLE, row, VAL_WHITE, colour);
    }
}

// Exactly one of the three graphs is visible. The X, Y and INT readouts go with sources 0 and 2,
// the red, green and blue ones with source 1. A value above 2 is stored but leaves the display
// unchanged.
void ShowSource() {
    shell.source = ReadMain(PANEL_SOURCE);
    if (shell.source > 2) return;
    const int s = shell.source;
    Show(Main(), PANEL_GRAPHDATA1, s == 0);
    Show(Main(), PANEL_GRAPHRGB, s == 1);
    Show(Main(), PANEL_GRAPHINT, s == 2);
    for (int c : {PANEL_DISPX, PANEL_DISPY, PANEL_DISPINT})
        Show(Main(), c, s != 1);
    for (int c : {PANEL_DISPRED, PANEL_DISPGREEN, PANEL_DISPBLUE})
        Show(Main(), c, s == 1);
}

void ShowParameterView() {
    Show(Main(), PANEL_BUTTONCOLORGROUPS, 0);
    for (int c : kTeachTableViewControls)
        Show(Main(), c, 0);
    for (int c : kParameterViewControls)
        Show(Main(), c, 1);
}

// EVALMODE is read afresh because the colour groups button must stay hidden in mode 3 even when
// its view returns.
void ShowTeachTableView() {
    Program().paramVars.evalmode = ReadMain(PANEL_EVALMODE);
    Show(Main(), PANEL_BUTTONCOLORGROUPS, Program().paramVars.evalmode != 3);
    for (int c : kParameterViewControls)
        Show(Main(), c, 0);
    for (int c : kTeachTableViewControls)
        Show(Main(), c, 1);
}

// Mode 2 uses a fixed CTO, so both controls that would teach one are dimmed. The ITO controls stay
// usable in every mode.
void DimTeachPanelByEvalmode() {
    const int ctoFixed = Program().paramVars.evalmode == 2;
    SetCtrlAttribute(panels.teachp, TEACHP_TPTEACHCTOWITH, ATTR_DIMMED, ctoFixed);
    SetCtrlAttribute(panels.teachp, TEACHP_TPVALUECTO, ATTR_DIMMED, ctoFixed);
    SetCtrlAttribute(panels.teachp, TEACHP_TPTEACHITOWITH, ATTR_DIMMED, 0);
    SetCtrlAttribute(panels.teachp, TEACHP_TPVALUEITO, ATTR_DIMMED, 0);
}

// Five colours pass and six raise the popup. It only informs: neither value is changed.
void WarnIfTooManyColours() {
    if (Program().paramVars.maxcolno > 5 && Program().paramVars.outmode != kOutmodeBinary)
        MessagePopup("INFO!", " ATTENTION! \n \n MAXCOL-No. IS TOO HIGH \n DECREASE MAXCOL-No. OR SWITCH TO "
                              "OUTMODE=BINARY");
}

// Each handler reads its own control, so the controls must already hold the parameter set. The
// order settles conflicts: AdaptExteach runs after AdaptPmode because it may override PMODE, and
// before AdaptTrigger so that external teach wins. With EXTEACH 2 and TRIGGER 1, TRIGGER becomes
// 0, and AdaptTrigger then leaves EXTEACH enabled.
void AdaptPanelToParameters() {
    AdaptPmode();
    AdaptEvalmode();
    AdaptCalcmode();
    AdaptExteach();
    AdaptTrigger();
    CheckColorGroups();
    // AdaptEvalmode refreshes this variable in mode 3 only; the check and the row marks below need
    // it in every mode.
    Program().paramVars.maxcolno = ReadMain(PANEL_MAXCOLNO);
    WarnIfTooManyColours();
    MarkActiveRows();
    ShowSource();
    DimTeachPanelByEvalmode();
}
