/*
 * Shows a help text on right-click; other events are ignored.
 */
#include "rte/helppopup.h"

#include "rte/popups.h"
#include "rte/userint.h"

int HelpOnRightClick(int event, const char* text, const char* title) {
    if (event == EVENT_RIGHT_CLICK) MessagePopup(title, text);
    return 0;
}
