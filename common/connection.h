// SPDX-License-Identifier: Apache-2.0
// Connection setup on the interface panel: RS-232 with a COM port or TCP/IP with an address and a
// port, the attempt that applies them, the accept rule (ACCEPT only after a successful check), the
// return to the old settings, and the address history. Both programs share the panel and this code.
#pragma once

#include "common/core/commandline.h"

#include <string>
#include <vector>

// The main panel's part of the connection setup, which each program lays out itself.
struct ConnectionPanels {
    int interfacePanel = 0;
    int mainPanel = 0;
    int comPortDisplay = 0;                // shows comport while the protocol is RS-232
    int addressDisplay = 0;                // shows ipBuf while the protocol is TCP/IP
    void (*setBusy)(int dim) = [](int) {}; // the program's busy state
    std::string historyFile;               // path of the address history file
};

// Called once at start-up, after the panels are loaded: makes the address field an editable combo
// box filled from the history file.
void InitConnectionSetup(const ConnectionPanels& panels);
// Discards the combo box (shutdown).
void EndConnectionSetup();

void InitConnectPanel();
void TryToConnect();

// The outcome of a connection check on the interface panel: status text, and ACCEPT undimmed on success.
void ShowConnectionResult(bool ok, const char* text);

// Settings given on the command line for the first attempt; they go into the panel's controls.
void PresetTcp(const std::string& host, const std::string& port);
void PresetSerial(int comport);
// Puts the connection given on the command line into the interface panel's controls, so that the
// first connection attempt uses it.
void ApplyProgramOptions(const ProgramOptions& options);

// The COM port selector holds every port number (1 to kMaxComPort), each with the device behind it;
// returns the number of its items.
int ShowComPortDevices();
// What the search on the interface panel works with.
const ConnectionPanels& ConnectionPanelsInUse();
const std::vector<std::string>& AddressHistory();
// The port number in the PORT field (its leading number; 0 when it has none).
int PortFieldNumber();

// Registers the callbacks of the interface panel's connection controls and the connect button.
void RegisterConnectionCallbacks();

int CBF_ButtonConnect(int panel, int control, int event);
