/*
 * Moves the parameter words between the panel controls and the shared paramVars, and finds the
 * words the controls altered on the way. One table drives the main-panel words for reading,
 * writing and comparing, so a word meets the same control each time; the colour group, group table
 * and teach table are then handled separately in each function. CopyVarsToPanel has to run before
 * the comparison, which reads the controls back and takes any difference as a value the panel
 * could not show.
 */
#include "scope/params/parameterset.h"

#include "link/codec.h"
#include "rte/panels/userint.h"
#include "rte/popups/popups.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

namespace {

// The main-panel controls of parameter words 0 to 12, in image order.
struct WordControl {
    int control;
    // A pointer to member, applied as v.*word, so one row serves reading, writing and comparing
    // alike.
    uint16_t ParameterVars::*word;
    const char* name;
};
// A row added here is at once copied both ways and checked by WordsThePanelChanged.
constexpr WordControl kMainPanelWords[] = {
    {PANEL_POWER, &ParameterVars::power, "POWER"},
    {PANEL_PMODE, &ParameterVars::pmode, "PMODE"},
    {PANEL_AVERAGE, &ParameterVars::average, "AVERAGE"},
    {PANEL_EVALMODE, &ParameterVars::evalmode, "EVALMODE"},
    {PANEL_HOLD, &ParameterVars::hold, "HOLD"},
    {PANEL_INTLIM, &ParameterVars::intlim, "INTLIM"},
    {PANEL_MAXCOLNO, &ParameterVars::maxcolno, "MAXCOLNO"},
    {PANEL_OUTMODE, &ParameterVars::outmode, "OUTMODE"},
    {PANEL_TRIGGER, &ParameterVars::trigger, "TRIGGER"},
    {PANEL_EXTEACH, &ParameterVars::exteach, "EXTEACH"},
    {PANEL_CALCMODE, &ParameterVars::calcmode, "CALCMODE"},
    {PANEL_DYNWINLO, &ParameterVars::dynwinlo, "DYNWINLO"},
    {PANEL_DYNWINHI, &ParameterVars::dynwinhi, "DYNWINHI"},
};

// The control delivers an int and the cast keeps its low 16 bits: 65535 passes unchanged, 65536
// would become 0.
uint16_t ReadWord(int panel, int control) {
    int value = 0;
    GetCtrlVal(panel, control, value);
    return static_cast<uint16_t>(value);
}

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
    // Table cells count from 1 and the arrays from 0: column 1 of row 1 goes into ctt[0][0].
    for (int r = 1; r <= static_cast<int>(kTeachRows); ++r) {
        v.groupbuf[r - 1] = ReadCell(panels.pgroup, PGROUP_GROUPTABLE, 1, r);
        for (int c = 1; c <= static_cast<int>(kRowWords); ++c)
            v.ctt[r - 1][c - 1] = ReadCell(panels.panel, PANEL_TEACHTABLE, c, r);
    }
}

// Reads nothing back, so a value that a control alters stays whole in paramVars.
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

std::vector<UnshownWord> WordsThePanelChanged() {
    const ParameterVars& v = paramVars;
    std::vector<UnshownWord> changed;
    // Keeps only words that differ: a variable of 12 whose control reads back 10 is stored as
    // value 12, shown 10.
    auto check = [&](std::string name, uint16_t value, uint16_t shown) {
        if (value != shown) changed.push_back({std::move(name), value, shown});
    };
    for (const auto& wc : kMainPanelWords)
        check(wc.name, v.*wc.word, ReadWord(panels.panel, wc.control));
    check("COLORGROUPS", v.colorgroup, ReadWord(panels.pgroup, PGROUP_COLORGROUPS));
    for (int r = 1; r <= static_cast<int>(kTeachRows); ++r) {
        // The leading blank joins it to the names below, as in "TEACH TABLE ROW 3 COLUMN 2".
        const std::string row = " ROW " + std::to_string(r);
        check("GROUP" + row, v.groupbuf[r - 1], ReadCell(panels.pgroup, PGROUP_GROUPTABLE, 1, r));
        for (int c = 1; c <= static_cast<int>(kRowWords); ++c)
            check("TEACH TABLE" + row + " COLUMN " + std::to_string(c), v.ctt[r - 1][c - 1],
                  ReadCell(panels.panel, PANEL_TEACHTABLE, c, r));
    }
    return changed;
}

void ReportWordsThePanelChanged() {
    const std::vector<UnshownWord> changed = WordsThePanelChanged();
    if (changed.empty()) return;
    std::string text = " ATTENTION! \n \n These parameter values cannot be shown by the panel: \n";
    for (const UnshownWord& w : changed)
        text +=
            " " + w.name + " = " + std::to_string(w.value) + ", shown as " + std::to_string(w.shown) + " \n";
    // A save to file does the same, since SaveParameterFile first takes the words from the panel.
    text += " A SEND transfers the values shown. ";
    MessagePopup("ATTENTION!", text);
}
