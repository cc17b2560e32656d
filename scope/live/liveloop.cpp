// SPDX-License-Identifier: Apache-2.0
#include "scope/live/liveloop.h"

#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"
#include "scope/busystate.h"
#include "scope/live/livequality.h"
#include "scope/teach/tolerancegraph.h"
#include "scope/teach/zoomview.h"

// The whole live run happens inside this call: the displays and noise statistics of the previous
// run are reset before GetData starts, so its first frame opens an empty noise window. The buttons
// stay dimmed until GetData returns.
void StartLivePolling() {
    SetButtonsDimmed(1);
    ClearToleranceGraph();
    CloseZoomGraph();
    ResetLiveQuality();
    GetData();
    SetButtonsDimmed(0);
}

int CBF_ButtonGo(int, int, int event) {
    if (event == EVENT_COMMIT) StartLivePolling();
    return HelpOnRightClick(
        event, " Starts data transfer (R,G,B,X,Y,INT,C-No:,TEMP respectively \n R,G,B,s,i,M,C-No:,TEMP "
               "from sensor to PC. \n The data are shown in the displays, color bars and in the "
               "graph.\n Shortcut Key: F11. ");
}

int CBF_ButtonStop(int, int, int event) {
    // Only lowers the flag; the buttons come back in StartLivePolling, once GetData has returned.
    if (event == EVENT_COMMIT) Program().transactionState.poll = 0;
    return HelpOnRightClick(event, " Stops data transfer from sensor to PC.\n Shortcut Key: F12. ");
}
