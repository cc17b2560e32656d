// SPDX-License-Identifier: Apache-2.0
// GO and STOP: the polling loop of the live view.
#pragma once

// Live start as GO does it: busy state, graph prepared, polling until poll is 0.
void StartLivePolling();

int CBF_ButtonGo(int panel, int control, int event);
int CBF_ButtonStop(int panel, int control, int event);
