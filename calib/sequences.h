// The command buttons of the calibration panel and the sequences behind them.
#pragma once

namespace calib {

constexpr double kStepWaitSeconds = 0.5;
// The pause between two steps of a sequence. It serves no events (the panel does not respond) and
// sleeps rather than keeping a core busy.
void WaitBetweenSteps();

int CBF_ButtonSendPower(int panel, int control, int event);
int CBF_ButtonCalcCF(int panel, int control, int event);
int CBF_ButtonFinishCalib(int panel, int control, int event);
int CBF_ButtonGo(int panel, int control, int event);
int CBF_ButtonStop(int panel, int control, int event);
int CBF_ButtonGetCF(int panel, int control, int event);
int CBF_ButtonSendCF(int panel, int control, int event);

extern const char* const kFinishHelpText;

} // namespace calib
