// SPDX-License-Identifier: Apache-2.0
// The main panel follows the modes of the parameter set: each mode control has a handler that
// shows, hides, dims, relabels or forces other controls.
#pragma once

void AdaptPanelToParameters();
void AdaptPmode();
void AdaptEvalmode();
void AdaptCalcmode();
void SetCalcmodeLabels();
void AdaptExteach();
void AdaptTrigger();
void MarkActiveRows();
void ShowSource();
void ShowParameterView();
void ShowTeachTableView();

// TEACH CTO WITH / VALUE CTO follow EVALMODE on the mean-value teach panel.
void DimTeachPanelByEvalmode();

// The popups of the mode checks.
void WarnIfTooManyColours(); // MAXCOL-No. above 5 without OUTMODE BINARY
