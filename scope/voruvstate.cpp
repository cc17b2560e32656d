/*
 * Defines the shared program state, zero or empty at start.
 */
#include "scope/voruvstate.h"

PanelHandles panels{};
FrameVars frameVars{};
ChartHistories charts{};
ShellState shell{};
