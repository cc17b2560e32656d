/*
 * Opens the configured serial port afresh and prepares it for exchanges, or shows why it could not
 * be opened.
 */
#include "link/codec.h"
#include "link/errortexts.h"
#include "link/linkstate.h"
#include "link/transport.h"
#include "rte/rs232.h"

#include <cstdio>

void InitRS232() {
    // A polling loop must not talk to a port that is being replaced under it.
    linkHooks.stopPolling();
    CloseCom(linkSettings.comport);
    linkTransport.ret =
        static_cast<int16_t>(OpenComConfig(linkSettings.comport, "", 19200, 0, 8, 1,
                                           static_cast<int>(kLinkBufSize), static_cast<int>(kLinkBufSize)));
    if (linkTransport.ret < 0) {
        std::snprintf(linkTransport.szStatus, sizeof linkTransport.szStatus, "%s",
                      RS232ErrorText(linkTransport.ret));
        linkHooks.showStatus(linkTransport.szStatus);
        return;
    }
    // Reached only after a successful open, so that a later loss of this port is reported again.
    linkTransport.lossReported = false;
    SetComLostCallback([](int port) {
        // The settings are read when the loss occurs: another port, or a link since switched to
        // TCP, is ignored.
        if (port == linkSettings.comport && linkSettings.comprotocol == PROTOCOL_RS232) {
            linkHooks.stopPolling();
            ReportLinkClosed();
        }
    });
    SetComTime(linkSettings.comport, 2.0);
    FlushInQ(linkSettings.comport);
    FlushOutQ(linkSettings.comport);
    SetCTSMode(linkSettings.comport, 0);
}
