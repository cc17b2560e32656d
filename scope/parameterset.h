// The parameter controls of the panels and the variables behind them.
#pragma once

// Main panel, group panel and colour teach table into the parameter variables, groupbuf and ctt.
void CopyPanelToVars();
// The reverse: the variables shown in the same controls and cells.
void CopyVarsToPanel();
