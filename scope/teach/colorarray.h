// SPDX-License-Identifier: Apache-2.0
// SAVE ARRAY, GET ARRAY and SET STARTUP ARRAY: the row colours to and from colour array files, and
// the start-up colour array loaded when the program starts.
#pragma once

// The start-up step: the colour array named in "StartupPath.sup", when there is one, with the colour
// cells repainted. A missing path file or array file is passed over silently; a bad one with a line
// on stderr. The defaults stay in both cases.
void LoadStartupArray();

int CBF_ButtonSaveArray(int panel, int control, int event);
int CBF_ButtonGetArray(int panel, int control, int event);
int CBF_ButtonSetStartupArray(int panel, int control, int event);
