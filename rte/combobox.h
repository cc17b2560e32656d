// The editable combo box on top of a panel's text field: an editable text with a drop-down list
// whose entries can be inserted at a position, deleted by position or range, found and read.
#pragma once

#include <string>

// Turns the text control into an editable combo box (the control keeps its id). Returns 0 or < 0.
int Combo_NewComboBox(int panel, int control);
int Combo_DiscardComboBox(int panel, int control);
int Combo_SetFrameColor(int panel, int control, int color);
int Combo_SetVisible(int panel, int control, int visible);
int Combo_GetItemCount(int panel, int control, int& count);
int Combo_InsertComboItem(int panel, int control, int index, const std::string& text);  // -1 appends
// Deletes count entries from index on; count -1 deletes to the end.
int Combo_DeleteComboItem(int panel, int control, int index, int count);
// Index of the entry with exactly this text, or -1.
int Combo_GetIndexFromValue(int panel, int control, const std::string& text, int& index);
int Combo_GetValueFromIndex(int panel, int control, int index, std::string& text);
