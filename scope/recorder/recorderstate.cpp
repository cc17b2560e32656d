#include "scope/recorder/recorderstate.h"

RecorderState recorder{};
