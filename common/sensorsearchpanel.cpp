// SPDX-License-Identifier: Apache-2.0
#include "common/sensorsearchpanel.h"

#include "common/connection.h"
#include "common/core/linkstate.h"
#include "common/core/programstate.h"
#include "common/core/sensorsearch.h"
#include "common/core/transactions.h"
#include "common/core/transport.h"
#include "rte/core/comports.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"
#include "shared_uir.h"

#include <string>

namespace {

struct SearchState {
    bool running = false;
    bool cancel = false;
} g_search;

// Controls that would change the settings or start a connection while the search runs.
constexpr int kLockedControls[] = {INTERFACEP_PROTOCOL,        INTERFACEP_COMPORT,
                                   INTERFACEP_PORTNUMBER,      INTERFACEP_BUTTONTRYTOCONNECT,
                                   INTERFACEP_BUTTONACCEPT,    INTERFACEP_BUTTONDISCARD,
                                   INTERFACEP_BUTTONFINDSENSOR};

int Panel() {
    return ConnectionPanelsInUse().interfacePanel;
}

void ShowProgress(const std::string& text) {
    SetCtrlVal(Panel(), INTERFACEP_SEARCHPROGRESS, text);
}

void LockForSearch(bool locked) {
    for (int control : kLockedControls)
        SetCtrlAttribute(Panel(), control, ATTR_DIMMED, locked);
    SetCtrlAttribute(Panel(), INTERFACEP_BUTTONCANCELSEARCH, ATTR_DIMMED, !locked);
    ConnectionPanelsInUse().setBusy(locked);
}

// The end of a search that found nothing, and plainly so when the connection it had to close for the
// search could not be opened again.
std::string WithConnection(const std::string& outcome, bool connectionKept) {
    return connectionKept ? outcome : outcome + " - NOT CONNECTED";
}

// The settings of the target that answered, as if the user had chosen them.
void FillIn(const ProbeTarget& t) {
    if (t.kind == ProbeTarget::Tcp) {
        PresetTcp(t.host, std::to_string(t.port));
    } else {
        int comport = t.comport;
        if (comport == 0) { // a device without a number is reached as COM port 1, as on the command line
            comport = 1;
            SetComPortDevice(comport, t.device);
            ShowComPortDevices();
        }
        PresetSerial(comport);
    }
    InitConnectPanel();
}

int CBF_ButtonFindSensor(int, int, int event) {
    if (event == EVENT_COMMIT) FindSensor();
    return HelpOnRightClick(
        event,
        " Search every serial port, every address of the history \n and the address in use for a sensor. ");
}

int CBF_ButtonCancelSearch(int, int, int event) {
    if (event == EVENT_COMMIT) CancelSensorSearch();
    return HelpOnRightClick(event, " Stop the search. ");
}

} // namespace

void FindSensor() {
    if (g_search.running) return;
    Program().transactionState.poll = 0;
    Program().linkHooks.stopPolling();
    // The link's own port is closed first (a device can be open only once) and opened again when the
    // search finds nothing new: a search that is cancelled or ends empty leaves the connection as it was.
    const HeldLine held = ReleaseLink();
    const int comports = ShowComPortDevices();
    const LinkSettings& settings = Program().linkSettings;
    const std::vector<ProbeTarget> targets =
        SensorSearchTargets(comports, AddressHistory(), PortFieldNumber(), settings.ipBuf, settings.portNum);
    if (targets.empty()) {
        ShowProgress(WithConnection("NO SERIAL PORT AND NO ADDRESS TO SEARCH", RestoreLink(held)));
        return;
    }
    g_search = {true, false};
    LockForSearch(true);
    const SearchOutcome outcome = SearchSensor(
        targets, SearchLimits{},
        [&targets](std::size_t i) {
            ShowProgress("CHECKING " + std::to_string(i + 1) + " OF " + std::to_string(targets.size()) +
                         ": " + targets[i].label());
        },
        [] { return g_search.cancel; });
    g_search.running = false;
    LockForSearch(false);
    SetCtrlAttribute(Panel(), INTERFACEP_BUTTONACCEPT, ATTR_DIMMED, 1); // until the connection is checked
    if (outcome.found < 0) {
        ShowProgress(
            WithConnection(outcome.cancelled ? "SEARCH CANCELLED" : "NO SENSOR FOUND", RestoreLink(held)));
        return;
    }
    const ProbeTarget& found = targets[static_cast<std::size_t>(outcome.found)];
    ShowProgress("FOUND: " + found.label());
    FillIn(found);
    TryToConnect();
}

void CancelSensorSearch() {
    if (g_search.running) g_search.cancel = true;
}

bool SensorSearchRunning() {
    return g_search.running;
}

void RegisterSensorSearchCallbacks() {
    RegisterCtrlCallback("CBF_ButtonFindSensor", CBF_ButtonFindSensor);
    RegisterCtrlCallback("CBF_ButtonCancelSearch", CBF_ButtonCancelSearch);
}
