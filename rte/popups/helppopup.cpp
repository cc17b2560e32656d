// SPDX-License-Identifier: Apache-2.0
#include "rte/popups/helppopup.h"

#include "rte/core/popups.h"
#include "rte/panels/userint.h"

// Acts on a right click alone, handing title and text to MessagePopup; other events show nothing.
int HelpOnRightClick(int event, const char* text, const char* title) {
    if (event == EVENT_RIGHT_CLICK) MessagePopup(title, text);
    return 0;
}
