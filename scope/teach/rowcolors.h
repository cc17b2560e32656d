// SPDX-License-Identifier: Apache-2.0
// Row colours: the 45-entry colour array (entries 0-30 colour the teach rows, 31-44 are carried
// along in colour array files), the colour cells of the teach table and the row colour panel.
#pragma once

#include "scope/teach/teachlogic.h"

struct RowColours {
    int colorArray[teachlogic::kColorArraySize] = {};
};
extern RowColours rowColours;

// The start-up cycle of 15 colours in every entry.
void ResetColorArray();
// Stores the colour and, for a teach row (0-30), paints its colour cell.
void SetRowColor(int row, int colour);
// Repaints the colour cells of the 31 teach rows from the array.
void PaintRowColorCells();
// Whether a taught row takes the measured colour (the switch on the row colour panel).
bool UseMeasuredColour();

int CBF_ButtonColor(int panel, int control, int event);
int CBF_ButtonSetRowColor(int panel, int control, int event);
int CBF_EditSetColor(int panel, int control, int event);
