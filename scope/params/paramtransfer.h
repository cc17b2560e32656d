// SPDX-License-Identifier: Apache-2.0
// SEND and GET with the memory target RAM, EEPROM or FILE, and the parameter file.
#pragma once

void SaveParameterFile();
void LoadParameterFile();
// The memory target as the three select buttons show it (RAM on, the others off).
void SelectTarget(int target);

int CBF_ButtonSend(int panel, int control, int event);
int CBF_ButtonGet(int panel, int control, int event);
int CBF_SelectRAM(int panel, int control, int event);
int CBF_SelectEEPROM(int panel, int control, int event);
int CBF_SelectFILE(int panel, int control, int event);
