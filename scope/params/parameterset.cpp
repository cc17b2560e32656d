// SPDX-License-Identifier: Apache-2.0
#include "scope/params/parameterset.h"

#include "common/core/programstate.h"
#include "link/codec.h"
#include "link/sensorwords.h"
#include "rte/core/popups.h"
#include "rte/panels/userint.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

namespace {

// The main-panel controls of parameter words 0 to 12, in image order.
struct WordControl {
    int control;
    ParameterWordIndex word;
};
// Both copy directions and the check for changed words walk this one table, so a control missing
// here would be missed by all three.
constexpr WordControl kMainPanelWords[] = {
    {PANEL_POWER, kPowerWord},       {PANEL_PMODE, kPmodeWord},       {PANEL_AVERAGE, kAverageWord},
    {PANEL_EVALMODE, kEvalmodeWord}, {PANEL_HOLD, kHoldWord},         {PANEL_INTLIM, kIntlimWord},
    {PANEL_MAXCOLNO, kMaxcolnoWord}, {PANEL_OUTMODE, kOutmodeWord},   {PANEL_TRIGGER, kTriggerWord},
    {PANEL_EXTEACH, kExteachWord},   {PANEL_CALCMODE, kCalcmodeWord}, {PANEL_DYNWINLO, kDynwinloWord},
    {PANEL_DYNWINHI, kDynwinhiWord},
};

// A parameter word as the panel's messages name it: its name in capitals.
std::string PanelName(ParameterWordIndex word) {
    std::string name = kParameterTable[word].name;
    // The cast to unsigned char is required: toupper is undefined for negative char values other
    // than EOF.
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// Controls deliver an int while parameter words have 16 bits; higher bits are dropped.
uint16_t ReadWord(int panel, int control) {
    int value = 0;
    GetCtrlVal(panel, control, value);
    return static_cast<uint16_t>(value);
}

// Takes the column before the row, as the table calls do; both count from 1.
uint16_t ReadCell(int panel, int control, int column, int row) {
    int value = 0;
    GetTableCellVal(panel, control, column, row, value);
    return static_cast<uint16_t>(value);
}

} // namespace

// The parameter table supplies a member pointer for each word, so one loop fills all the main
// panel variables. Table cells count from 1 and the arrays from 0: the cell in column 3 of row 1
// lands in ctt[0][2].
void CopyPanelToVars() {
    ParameterVars& v = Program().paramVars;
    for (const auto& wc : kMainPanelWords)
        v.*kParameterTable[wc.word].var = ReadWord(panels.panel, wc.control);
    v.colorgroup = ReadWord(panels.pgroup, PGROUP_COLORGROUPS);
    for (int r = 1; r <= static_cast<int>(kTeachRows); ++r) {
        v.groupbuf[r - 1] = ReadCell(panels.pgroup, PGROUP_GROUPTABLE, 1, r);
        for (int c = 1; c <= static_cast<int>(kRowWords); ++c)
            v.ctt[r - 1][c - 1] = ReadCell(panels.panel, PANEL_TEACHTABLE, c, r);
    }
}

// Sets values only. Dimming, labels and row colours follow when AdaptPanelToParameters runs
// afterwards.
void CopyVarsToPanel() {
    const ParameterVars& v = Program().paramVars;
    for (const auto& wc : kMainPanelWords)
        SetCtrlVal(panels.panel, wc.control, static_cast<int>(v.*kParameterTable[wc.word].var));
    SetCtrlVal(panels.pgroup, PGROUP_COLORGROUPS, static_cast<int>(v.colorgroup));
    for (int r = 1; r <= static_cast<int>(kTeachRows); ++r) {
        SetTableCellVal(panels.pgroup, PGROUP_GROUPTABLE, 1, r, static_cast<int>(v.groupbuf[r - 1]));
        for (int c = 1; c <= static_cast<int>(kRowWords); ++c)
            SetTableCellVal(panels.panel, PANEL_TEACHTABLE, c, r, static_cast<int>(v.ctt[r - 1][c - 1]));
    }
}

// Reads every control back and lists the words whose shown value differs from the variable. It has
// to run after CopyVarsToPanel and before CopyPanelToVars, which would overwrite the variables
// with the shown values and so remove every difference.
std::vector<UnshownWord> WordsThePanelChanged() {
    const ParameterVars& v = Program().paramVars;
    std::vector<UnshownWord> changed;
    // Shared by all four kinds of words; the name is moved into the list only when the values
    // differ.
    auto check = [&](std::string name, uint16_t value, uint16_t shown) {
        if (value != shown) changed.push_back({std::move(name), value, shown});
    };
    for (const auto& wc : kMainPanelWords)
        check(PanelName(wc.word), v.*kParameterTable[wc.word].var, ReadWord(panels.panel, wc.control));
    check("COLORGROUPS", v.colorgroup, ReadWord(panels.pgroup, PGROUP_COLORGROUPS));
    for (int r = 1; r <= static_cast<int>(kTeachRows); ++r) {
        // Rows are named as the table counts them, from 1: groupbuf[2] is reported as GROUP ROW 3.
        const std::string row = " ROW " + std::to_string(r);
        check("GROUP" + row, v.groupbuf[r - 1], ReadCell(panels.pgroup, PGROUP_GROUPTABLE, 1, r));
        for (int c = 1; c <= static_cast<int>(kRowWords); ++c)
            check("TEACH TABLE" + row + " COLUMN " + std::to_string(c), v.ctt[r - 1][c - 1],
                  ReadCell(panels.panel, PANEL_TEACHTABLE, c, r));
    }
    return changed;
}

// Builds one popup with a line for each differing word, such as GROUP ROW 3 = 40, shown as 31.
// Without differences nothing appears. The variables are left as they are.
void ReportWordsThePanelChanged() {
    const std::vector<UnshownWord> changed = WordsThePanelChanged();
    if (changed.empty()) return;
    std::string text = " ATTENTION! \n \n These parameter values cannot be shown by the panel: \n";
    for (const UnshownWord& w : changed)
        text +=
            " " + w.name + " = " + std::to_string(w.value) + ", shown as " + std::to_string(w.shown) + " \n";
    text += " A SEND transfers the values shown. ";
    MessagePopup("ATTENTION!", text);
}
