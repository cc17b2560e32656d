// SPDX-License-Identifier: Apache-2.0
// The parameter controls of the panels and the variables behind them.
#pragma once

// Main panel, group panel and colour teach table into the parameter variables, groupbuf and ctt.
void CopyPanelToVars();
// The reverse: the variables shown in the same controls and cells.
void CopyVarsToPanel();

#include <cstdint>
#include <string>
#include <vector>

// A word the controls could not show as it is (out of a ring's items or a numeric's range): what
// the variables hold and what the panel shows, which a later SEND would send instead.
struct UnshownWord {
    std::string name;
    uint16_t value;
    uint16_t shown;
};
// Compares the variables with the panel after CopyVarsToPanel.
std::vector<UnshownWord> WordsThePanelChanged();
// Names them in one "ATTENTION!" popup; nothing when every word is shown as it is.
void ReportWordsThePanelChanged();
