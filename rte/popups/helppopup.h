// SPDX-License-Identifier: Apache-2.0
// The help convention of both programs: a right click on a control shows a popup that explains it.
#pragma once

// Shows text in a popup titled title when event is a right click. Returns 0, as callbacks do.
int HelpOnRightClick(int event, const char* text, const char* title = "INFO!");
