// SPDX-License-Identifier: Apache-2.0
#include "common/connection.h"

#include "common/core/addresshistory.h"
#include "common/core/linkstate.h"
#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "common/core/transport.h"
#include "rte/controls/combobox.h"
#include "rte/core/comports.h"
#include "rte/core/popups.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"
#include "shared_uir.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The handles are 0 until InitConnectionSetup copies the caller's set here, so whatever goes
// through Panel() has to run after it.
ConnectionPanels g_panels;
// Newest first. The combo box list is rebuilt from this vector, never the other way round.
std::vector<std::string> g_history;

// Settings as they were when the panel was opened, for DISCARD.
struct SavedSettings {
    int comprotocolold = PROTOCOL_TCPIP;
    int comportold = 1;
    std::string ipBufOld;
    std::string portNumStrOld;
} g_saved;

constexpr int kComboFrameColour = 0xE0E0E0;

int Panel() {
    return g_panels.interfacePanel;
}

void DimAccept(int dim) {
    SetCtrlAttribute(Panel(), INTERFACEP_BUTTONACCEPT, ATTR_DIMMED, dim);
}

// The leading decimal number of the text, 0 when it has none.
int LeadingNumber(const std::string& text) {
    // Stops at the first character that is no digit: "10001 x" gives 10001, "x1" gives 0. The
    // limit is tested after each digit, so value never exceeds 655359 and cannot overflow, however
    // long the text; "70000" gives 0 at its fifth digit.
    long value = 0;
    for (char c : text) {
        // isdigit is undefined for negative values, which a plain char above 127 can have; hence
        // the cast.
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        value = value * 10 + (c - '0');
        if (value > 65535) return 0; // no such port: the connect fails with its own text
    }
    return static_cast<int>(value);
}

void RefreshHistoryList() {
    // The old items go first, otherwise each refresh would add the whole history once more.
    Combo_DeleteComboItem(Panel(), INTERFACEP_IPADDRESS, 0, -1);
    for (const auto& entry : g_history)
        Combo_InsertComboItem(Panel(), INTERFACEP_IPADDRESS, -1, entry);
}

// Takes the address from the field into the link settings, the history, the combo list and the
// file, in that order.
void UpdateAddressHistory() {
    std::string text;
    GetCtrlVal(Panel(), INTERFACEP_IPADDRESS, text);
    // Cuts an address longer than 255 characters to fit the 256-byte buffer and always ends it
    // with a zero byte.
    std::snprintf(Program().linkSettings.ipBuf, sizeof Program().linkSettings.ipBuf, "%s", text.c_str());
    addresshistory::Update(g_history, text);
    RefreshHistoryList();
    // Written back after the list was rebuilt, so the field shows the committed address whatever
    // the rebuild did to it.
    SetCtrlVal(Panel(), INTERFACEP_IPADDRESS, text);
    addresshistory::Save(g_panels.historyFile, g_history);
}

int CBF_EditCommunicationProtocol(int, int, int event) {
    if (event == EVENT_COMMIT) {
        InitConnectPanel();
        // The new choice has not been checked yet, so ACCEPT has to wait for a successful attempt.
        DimAccept(1);
    }
    return HelpOnRightClick(event, " Select RS232 or TCP/IP Interface. ");
}

int CBF_EditSelectComPort(int, int, int event) {
    if (event == EVENT_COMMIT) DimAccept(1);
    return HelpOnRightClick(event, " Select a serial COM-PORT.");
}

int CBF_StringIpAdress(int, int, int event) {
    if (event == EVENT_COMMIT) {
        DimAccept(1);
        UpdateAddressHistory();
    }
    return HelpOnRightClick(event, " Select a Server by name or IP address.");
}

int CBF_StringPortNumber(int, int, int event) {
    if (event == EVENT_COMMIT) DimAccept(1);
    return HelpOnRightClick(event, " Select a port number.");
}

int CBF_ButtonTryToConnect(int, int control, int event) {
    if (event == EVENT_COMMIT) {
        // The button dims itself apart from the program's busy state, because it sits on the
        // interface panel and setBusy belongs to the program.
        SetCtrlAttribute(Panel(), control, ATTR_DIMMED, 1);
        g_panels.setBusy(1);
        TryToConnect();
        g_panels.setBusy(0);
        SetCtrlAttribute(Panel(), control, ATTR_DIMMED, 0);
    }
    return HelpOnRightClick(event, " Try to connect sensor.");
}

int CBF_ButtonAccept(int, int, int event) {
    // Only hides the panel: TryToConnect has already put the settings into force.
    if (event == EVENT_COMMIT) HidePanel(Panel());
    return HelpOnRightClick(event, " Accept settings and return to main panel.");
}

int CBF_ButtonDiscard(int, int, int event) {
    if (event == EVENT_COMMIT) {
        // The controls are restored first because InitConnectPanel and TryToConnect take their
        // values from them, not from g_saved. The old line is then opened anew, and the panel
        // closes whatever the outcome.
        SetCtrlVal(Panel(), INTERFACEP_PROTOCOL, g_saved.comprotocolold);
        SetCtrlVal(Panel(), INTERFACEP_COMPORT, g_saved.comportold);
        SetCtrlVal(Panel(), INTERFACEP_IPADDRESS, g_saved.ipBufOld);
        SetCtrlVal(Panel(), INTERFACEP_PORTNUMBER, g_saved.portNumStrOld);
        InitConnectPanel();
        TryToConnect();
        HidePanel(Panel());
    }
    return HelpOnRightClick(event, " Return to main panel with old settings.");
}

} // namespace

int ShowComPortDevices() {
    // Every number the command line and the settings file take, so none falls back to another port.
    const std::vector<std::string> devices = ComPortDevices();
    std::vector<std::string> labels;
    std::vector<int> numbers;
    // Ports count from 1 and devices from 0, so COM1 shows devices[0]; the list must hold at least
    // kMaxComPort entries.
    for (int port = 1; port <= kMaxComPort; ++port) {
        labels.push_back("COM" + std::to_string(port) + "  (" + devices[static_cast<std::size_t>(port - 1)] +
                         ")");
        numbers.push_back(port);
    }
    // labels and numbers run in parallel, which makes the value of an item its port number rather
    // than its position.
    SetRingItems(Panel(), INTERFACEP_COMPORT, labels, numbers);
    return kMaxComPort;
}

int PortFieldNumber() {
    std::string text;
    GetCtrlVal(Panel(), INTERFACEP_PORTNUMBER, text);
    return LeadingNumber(text);
}

const ConnectionPanels& ConnectionPanelsInUse() {
    return g_panels;
}

const std::vector<std::string>& AddressHistory() {
    return g_history;
}

int CBF_ButtonConnect(int, int, int event) {
    if (event == EVENT_COMMIT) {
        // Polling is told to stop before the panel opens, since the line may be replaced from
        // there.
        Program().transactionState.poll = 0;
        // These four values are what DISCARD brings back, so they are read before the user can
        // edit the controls.
        GetCtrlVal(Panel(), INTERFACEP_PROTOCOL, g_saved.comprotocolold);
        GetCtrlVal(Panel(), INTERFACEP_COMPORT, g_saved.comportold);
        GetCtrlVal(Panel(), INTERFACEP_IPADDRESS, g_saved.ipBufOld);
        GetCtrlVal(Panel(), INTERFACEP_PORTNUMBER, g_saved.portNumStrOld);
        // ACCEPT starts dimmed even when nothing is changed: each opening of the panel needs a
        // successful check first.
        DimAccept(1);
        DisplayPanel(Panel());
    }
    return HelpOnRightClick(event, " Open a panel to select an interface protocol.");
}

void InitConnectionSetup(const ConnectionPanels& panels) {
    // Must come first, because Panel() and the history path below are read from this copy.
    g_panels = panels;
    // From here on the outcome of a connection check reaches the interface panel through this
    // hook.
    Program().transactionHooks.showCheckResult = ShowConnectionResult;
    ShowComPortDevices();
    Combo_NewComboBox(Panel(), INTERFACEP_IPADDRESS);
    Combo_SetFrameColor(Panel(), INTERFACEP_IPADDRESS, kComboFrameColour);
    g_history = addresshistory::Load(g_panels.historyFile);
    std::string current;
    // The address in the field is kept across the filling of the list and put back afterwards, so
    // start-up does not replace it with a history entry.
    GetCtrlVal(Panel(), INTERFACEP_IPADDRESS, current);
    RefreshHistoryList();
    SetCtrlVal(Panel(), INTERFACEP_IPADDRESS, current);
}

void EndConnectionSetup() {
    Combo_DiscardComboBox(Panel(), INTERFACEP_IPADDRESS);
}

void InitConnectPanel() {
    int protocol = 0;
    GetCtrlVal(Panel(), INTERFACEP_PROTOCOL, protocol);
    // Any other value leaves both the protocol in force and the visible fields as they are.
    if (protocol != PROTOCOL_RS232 && protocol != PROTOCOL_TCPIP) return;
    // Changes the protocol in force at once, before any connection attempt; Session() picks its
    // line by this value.
    Program().linkSettings.comprotocol = static_cast<int16_t>(protocol);
    const bool serial = protocol == PROTOCOL_RS232;
    SetCtrlAttribute(Panel(), INTERFACEP_COMPORT, ATTR_VISIBLE, serial);
    Combo_SetVisible(Panel(), INTERFACEP_IPADDRESS, !serial);
    SetCtrlAttribute(Panel(), INTERFACEP_PORTNUMBER, ATTR_VISIBLE, !serial);
}

void TryToConnect() {
    // The serial port only: a TCP connection stays until the next TCP connect.
    CloseSerialLine();
    // Stands in the status field until the check reports its result.
    SetCtrlVal(Panel(), INTERFACEP_STATUS, "TRY");

    int protocol = 0;
    int comport = 1;
    std::string address;
    std::string portText;
    GetCtrlVal(Panel(), INTERFACEP_PROTOCOL, protocol);
    GetCtrlVal(Panel(), INTERFACEP_COMPORT, comport);
    GetCtrlVal(Panel(), INTERFACEP_IPADDRESS, address);
    GetCtrlVal(Panel(), INTERFACEP_PORTNUMBER, portText);
    // The settings have to be complete before a line is opened: InitRS232 takes comport from them,
    // InitTCP_IP takes ipBuf and portNum, and comprotocol selects the session that the check then
    // uses.
    Program().linkSettings.comprotocol = static_cast<int16_t>(protocol);
    Program().linkSettings.comport = static_cast<uint16_t>(comport);
    std::snprintf(Program().linkSettings.ipBuf, sizeof Program().linkSettings.ipBuf, "%s", address.c_str());

    SetCtrlVal(g_panels.mainPanel, g_panels.comPortDisplay, comport);
    SetCtrlVal(g_panels.mainPanel, g_panels.addressDisplay, address);
    Program().linkSettings.portNum = LeadingNumber(portText);

    const bool serial = protocol == PROTOCOL_RS232;
    // The main panel shows either the COM port or the address, whichever belongs to the chosen
    // protocol.
    SetCtrlAttribute(g_panels.mainPanel, g_panels.comPortDisplay, ATTR_VISIBLE, serial);
    SetCtrlAttribute(g_panels.mainPanel, g_panels.addressDisplay, ATTR_VISIBLE, !serial);
    if (serial)
        InitRS232();
    else
        InitTCP_IP();
    // Runs after a failed open too: the Init functions return nothing and leave their outcome in
    // linkTransport.ret.
    CheckComLine();
}

void ShowConnectionResult(bool ok, const char* text) {
    SetCtrlVal(Panel(), INTERFACEP_STATUS, text);
    if (ok) DimAccept(0);
}

// Changes the controls only; the link settings follow when TryToConnect reads them.
void PresetTcp(const std::string& host, const std::string& port) {
    SetCtrlVal(Panel(), INTERFACEP_PROTOCOL, static_cast<int>(PROTOCOL_TCPIP));
    SetCtrlVal(Panel(), INTERFACEP_IPADDRESS, host);
    SetCtrlVal(Panel(), INTERFACEP_PORTNUMBER, port);
}

void PresetSerial(int comport) {
    SetCtrlVal(Panel(), INTERFACEP_PROTOCOL, static_cast<int>(PROTOCOL_RS232));
    SetCtrlVal(Panel(), INTERFACEP_COMPORT, comport);
}

void RegisterConnectionCallbacks() {
    RegisterCtrlCallback("CBF_EditCommunicationProtocol", CBF_EditCommunicationProtocol);
    RegisterCtrlCallback("CBF_EditSelectComPort", CBF_EditSelectComPort);
    RegisterCtrlCallback("CBF_StringIpAdress", CBF_StringIpAdress);
    RegisterCtrlCallback("CBF_StringPortNumber", CBF_StringPortNumber);
    RegisterCtrlCallback("CBF_ButtonTryToConnect", CBF_ButtonTryToConnect);
    RegisterCtrlCallback("CBF_ButtonAccept", CBF_ButtonAccept);
    RegisterCtrlCallback("CBF_ButtonDiscard", CBF_ButtonDiscard);
    RegisterCtrlCallback("CBF_ButtonConnect", CBF_ButtonConnect);
}

void ApplyProgramOptions(const ProgramOptions& options) {
    if (!options.tcpHost.empty()) PresetTcp(options.tcpHost, options.tcpPort);
    // serialPort 0 means that no port number was given.
    if (options.serialPort) PresetSerial(options.serialPort);
    if (!options.serialDevice.empty()) {
        // The device is tied to port 1 before that port is selected, because InitRS232 finds its
        // device by port number. "--serial /dev/ttyUSB0" therefore opens as COM1.
        SetComPortDevice(1, options.serialDevice);
        PresetSerial(1);
    }
}
