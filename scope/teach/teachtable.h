// SPDX-License-Identifier: Apache-2.0
// The colour teach table on the main panel: TEACH DATA TO with No.: and its auto increment, and
// RESET TABLE. They write into the table; ctt follows at the next CopyPanelToVars.
#pragma once

int CBF_ButtonTeachDataTo(int panel, int control, int event);
int CBF_ButtonResetTable(int panel, int control, int event);
