// SPDX-License-Identifier: Apache-2.0
// REPLAY on the recorder panel: a record file drawn into the recorder graph, read in slices inside
// the callback so that the panels keep answering, with its progress shown and CANCEL.
#pragma once

// Asks for a record file, checks it whole, then draws it into a cleared recorder graph, which it
// shows. A bad line is reported by number and leaves the graph as it was.
void ReplayRecordFile();
// Ends a running replay at its next slice (CANCEL, closing the recorder); nothing when none runs.
void CancelReplay();
bool ReplayRunning();

int CBF_ButtonCancelReplay(int panel, int control, int event);
