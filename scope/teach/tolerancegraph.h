// The colour plane: the taught rows as tolerance circles in their row colours, the border line,
// APPLY FROM ALL and the automatic tolerance adjustment.
#pragma once

// Deletes every plot of the tolerance graph and, in the X/Y calculation mode, draws the border line.
void ClearToleranceGraph();
// Draws the tolerance circles of all 31 rows of ctt into a graph of the main panel.
void DrawToleranceCircles(int graph);

int CBF_ButtonApplyFromAll(int panel, int control, int event);
int CBF_AutoAdjust(int panel, int control, int event);
