// SPDX-License-Identifier: Apache-2.0
#include "common/interfacepanel.h"

#include "common/connection.h"
#include "common/sensorsearchpanel.h"
#include "rte/panels/userint.h"

namespace {

// Closing the panel ends a search that runs on it.
int CBF_INTERFACEP(int panel, int event) {
    if (event == EVENT_CLOSE) {
        CancelSensorSearch();
        HidePanel(panel);
    }
    return 0;
}

} // namespace

void RegisterInterfacePanelCallbacks() {
    RegisterConnectionCallbacks();
    RegisterSensorSearchCallbacks();
    RegisterPanelCallback("CBF_INTERFACEP", CBF_INTERFACEP);
}
