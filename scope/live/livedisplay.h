// SPDX-License-Identifier: Apache-2.0
// What every data frame of the polling loop shows on the main panel.
#pragma once

void CopyDatatoVars();
void DisplayData();
// The signal of the frame in the graph SOURCE selects: the live point or a 100-frame strip chart.
void PlotData();
// The five output lights, shown in EVALMODE 3 in place of the colour number.
void ShowOutputLights(bool visible);
