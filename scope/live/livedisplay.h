// GO and STOP, and what every data frame of the polling loop shows on the main panel.
#pragma once

void CopyDatatoVars();
void DisplayData();
// The signal of the frame in the graph SOURCE selects: the live point or a 100-frame strip chart.
void PlotData();
// The five output lights, shown in EVALMODE 3 in place of the colour number.
void ShowOutputLights(bool visible);
// Live start as GO does it: busy state, graph prepared, polling until poll is 0.
void StartLivePolling();

int CBF_ButtonGo(int panel, int control, int event);
int CBF_ButtonStop(int panel, int control, int event);
