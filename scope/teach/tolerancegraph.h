// SPDX-License-Identifier: Apache-2.0
// The colour plane: the taught rows as tolerance circles in their row colours and the border line.
#pragma once

// Deletes every plot of the tolerance graph and, in the X/Y calculation mode, draws the border line.
void ClearToleranceGraph();
// Draws the tolerance circles of all 31 rows of ctt into a graph of the main panel.
void DrawToleranceCircles(int graph);
