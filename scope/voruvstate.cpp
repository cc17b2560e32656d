// SPDX-License-Identifier: Apache-2.0
#include "scope/voruvstate.h"

// Defines the program-wide state objects, all zero or empty at start.
PanelHandles panels{};
FrameVars frameVars{};
ChartHistories charts{};
ShellState shell{};
