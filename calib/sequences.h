// SPDX-License-Identifier: Apache-2.0
// The command buttons of the calibration panel and the sequences behind them.
#pragma once

#include "calib/stepwait.h"

namespace calib {

int CBF_ButtonSendPower(int panel, int control, int event);
int CBF_ButtonCalcCF(int panel, int control, int event);
int CBF_ButtonFinishCalib(int panel, int control, int event);
int CBF_ButtonGo(int panel, int control, int event);
int CBF_ButtonStop(int panel, int control, int event);
int CBF_ButtonGetCF(int panel, int control, int event);
int CBF_ButtonSendCF(int panel, int control, int event);

extern const char* const kFinishHelpText;

} // namespace calib
