// SPDX-License-Identifier: Apache-2.0
#include "scope/recorder/recorderstate.h"

RecorderState recorder{};
