// A transport that is gone: how it is recognised and reported. A lost line is reported once; the
// exchanges tried later fail at once with the status display saying why.
#include "link/linkstate.h"
#include "link/transport.h"
#include "rte/popups/popups.h"
#include "rte/rs232.h"

#include <string>

namespace {

constexpr const char* kClosedStatus = "INTERFACE CLOSED";

bool OverRs232() {
    return linkSettings.comprotocol == PROTOCOL_RS232;
}

// The transport never opened: its own error text stays what the user sees.
bool OpenFailed() {
    return linkTransport.ret < 0;
}

} // namespace

bool LinkClosed() {
    if (OverRs232()) return !IsComOpen(linkSettings.comport);
    return linkTransport.g_hconversation == 0;
}

void ShowLinkClosedStatus() {
    linkHooks.showStatus(kClosedStatus);
}

void ReportLinkClosed() {
    if (OpenFailed()) {
        linkHooks.showStatus(linkTransport.szStatus);
        return;
    }
    ShowLinkClosedStatus();
    if (linkTransport.lossReported) return;
    linkTransport.lossReported = true;
    if (!OverRs232()) {
        // Seen by a refused write before the disconnect event: the same report.
        MessagePopup("TCP Client", "Server has closed connection!");
        return;
    }
    const std::string text = " The interface is closed: " + ComPortDevice(linkSettings.comport) +
                             " hung up, failed or was removed. \n Connect again on the interface panel. ";
    MessagePopup("RS-232", text);
}
