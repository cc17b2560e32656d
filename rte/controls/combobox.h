// SPDX-License-Identifier: Apache-2.0
// The editable combo box on top of a panel's text field: an editable text with a drop-down list
// whose entries can be inserted at a position, deleted by position or range, found and read.
#pragma once

#include <string>

// Turns the text control (a QLineEdit in the form) into an editable combo box: the field is placed
// inside a QComboBox as its editor. The control keeps its id, GetCtrlVal/SetCtrlVal text and its
// EVENT_COMMIT (Enter after an edit, or an entry picked from the list); ATTR_VISIBLE and ATTR_DIMMED
// apply to the whole box. The box never adds entries by itself. Returns 0 or < 0.
int Combo_NewComboBox(int panel, int control);
int Combo_DiscardComboBox(int panel, int control); // empties the list; the text field stays
int Combo_SetFrameColor(int panel, int control, int color);
int Combo_SetVisible(int panel, int control, int visible);
int Combo_GetItemCount(int panel, int control, int& count);
int Combo_InsertComboItem(int panel, int control, int index, const std::string& text); // -1 appends
// Deletes count entries from index on; count -1 deletes to the end.
int Combo_DeleteComboItem(int panel, int control, int index, int count);
// Index of the entry with exactly this text, or -1.
int Combo_GetIndexFromValue(int panel, int control, const std::string& text, int& index);
int Combo_GetValueFromIndex(int panel, int control, int index, std::string& text);
