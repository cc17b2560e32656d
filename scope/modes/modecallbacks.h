// SPDX-License-Identifier: Apache-2.0
// Callbacks of the parameter controls and the mode selectors of the main panel.
#pragma once

int CBF_ParaVisible(int panel, int control, int event);
int CBF_SelectSource(int panel, int control, int event);
int CBF_Evalmode(int panel, int control, int event);
int CBF_Calcmode(int panel, int control, int event);
int CBF_EditTrigger(int panel, int control, int event);
int CBF_EditExteach(int panel, int control, int event);
int CBF_EditMaxcolNo(int panel, int control, int event);
int CBF_EditOutmode(int panel, int control, int event);
int CBF_EditPmode(int panel, int control, int event);
