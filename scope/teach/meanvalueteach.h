// SPDX-License-Identifier: Apache-2.0
// The mean-value teach panel: captures of the newest polled frame, their mean and deviation, and
// TEACH TO TABLE into one row of the colour teach table.
#pragma once

int CBF_ButtonTeachMeanVal(int panel, int control, int event);
int CBF_ButtonTpCapture(int panel, int control, int event);
int CBF_ButtonTpUndo(int panel, int control, int event);
int CBF_ButtonTpResetTable(int panel, int control, int event);
int CBF_ButtonTpTeachToTable(int panel, int control, int event);
int CBF_ButtonTpClose(int panel, int control, int event);
int CBF_GridTpValues(int panel, int control, int event);
