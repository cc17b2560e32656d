// SPDX-License-Identifier: Apache-2.0
// The zoom view: the taught circles and the live colour point close up in the ZOOM GRAPH, which lies
// in the place of the tolerance graph, in front of it while open.
#pragma once

void OpenZoomGraph();
void CloseZoomGraph();

// Draws the circles and polls until the run flag is cleared, rescaling after every frame. A loop
// that was polling ends: the flag is cleared first and this loop runs in its place.
void RunZoomView();
// RunZoomView inside the busy state, as ZOOM and AUTO ADJUST start it.
void RunZoomViewBusy();

// The readout value for a cursor coordinate dragged by the user: its integer part, kept within what
// a colour coordinate can be (0 to 65535).
int ReadoutFromCursor(double coordinate);

int CBF_ButtonZoom(int panel, int control, int event);
int CBF_GraphData2(int panel, int control, int event);
