// SPDX-License-Identifier: Apache-2.0
// Colour groups: the group panel, its switch and table, and the check of group numbers against
// OUTMODE (5 groups with a direct output mode, 31 with BINARY).
#pragma once

void CheckColorGroups();
bool AnyGroupAboveFour();
extern const char* const kGroupWarning;

int CBF_ButtonColorGroups(int panel, int control, int event);
int CBF_EditGridGroups(int panel, int control, int event);
int CBF_EditColorGroups(int panel, int control, int event);
int CBF_ButtonResetGroupTable(int panel, int control, int event);
int CBF_ButtonGroupPanelClose(int panel, int control, int event);
