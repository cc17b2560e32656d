// SPDX-License-Identifier: Apache-2.0
#include "calib/calibshell.h"

#include "calib/busystate.h"
#include "calib/calibcallbacks.h"
#include "calib/calibstate.h"
#include "calib_uir.h"
#include "common/connection.h"
#include "common/core/commandline.h"
#include "common/core/linkstate.h"
#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "common/core/transport.h"
#include "link/codec.h"
#include "rte/core/configdir.h"
#include "rte/core/datafiles.h"
#include "rte/core/fileutil.h"
#include "rte/eventloop.h"
#include "rte/panels/userint.h"
#include "rte/popups/infotext.h"

namespace calib {

const char* const kCalibResourceFile = "Hue3CalibV60.uir";
const char* const kCalibTitle = "Hue3-CALIB-Voruv V6.0";

namespace {

const char* const kLogoFile = "hue3logo.png";

// Looks the panel handle up at each call, because the hook is installed before the panel is
// loaded.
void ShowStatus(const char* text) {
    SetCtrlVal(calibPanels.panel, PANEL_STATUS, text);
}

void StopPolling() {
    Program().transactionState.poll = 0;
}

void InstallLinkHooks() {
    Program().linkHooks.showStatus = ShowStatus;
    Program().linkHooks.stopPolling = StopPolling;
    Program().linkHooks.setWaitCursor = SetWaitCursor;
    // The tool reads no parameters and shows frames its own way.
    Program().transactionHooks = TransactionHooks{};
}

// Goes through pointers so that the handles themselves are reset. A handle of 0 (not loaded) or
// below 0 (load failed) is not discarded, so a second call does nothing.
void DiscardCalibPanels() {
    for (int* handle : {&calibPanels.interfacepanel, &calibPanels.panel}) {
        if (*handle > 0) DiscardPanel(*handle);
        *handle = 0;
    }
}

} // namespace

void ShowLogo(int variant) {
    // The tool is branded with variant 5 only; no other variant is defined here.
    if (variant != 5) return;
    const int p = calibPanels.panel;
    SetCtrlAttribute(p, PANEL_DECORATION, ATTR_FRAME_COLOR, 0x0080FF);
    SetCtrlAttribute(p, PANEL_LOGO, ATTR_TOP, 6);
    SetCtrlAttribute(p, PANEL_LOGO, ATTR_LEFT, 325);
    DisplayImageFile(p, PANEL_LOGO, FindDataFile(kLogoFile));
    ShowInfoText3(p, kCalibTitle, 323, 30, 18);
    ShowInfoText3(p, "Hue3 colour sensor", 15, 5, 12);
    ShowInfoText3(p, "White-balance calibration", 15, 20, 12);
    ShowInfoText3(p, "RS-232 and TCP/IP", 15, 35, 12);
}

// The handles go straight into calibPanels, where the other functions read them; a failed load
// leaves its negative result there. The interface panel is not tried when the calibration panel
// fails.
int LoadCalibPanels(const std::string& resourceFile) {
    calibPanels.panel = LoadPanel(0, resourceFile.c_str(), PANEL);
    if (calibPanels.panel < 0) return -1;
    calibPanels.interfacepanel = LoadPanel(0, resourceFile.c_str(), INTERFACEP);
    if (calibPanels.interfacepanel < 0) return -1;
    return 0;
}

// Needs both panels loaded: the logo is drawn on the calibration panel, and the connection setup
// is given both handles as they stand now.
void InitVars() {
    // 1. Defaults.
    InitLinkDefaults();
    // Reset for a further start in the same process; left true, it would make GetData return
    // without polling.
    calibShell.closing = false;
    // 2. Paths.
    calibShell.proj_dir = GetProjectDir();
    // Set before the connection setup below, which takes its history file from this path.
    calibShell.ipComboBoxFileName = JoinPath(GetConfigDir(), "IPComboBoxHue3v60.ipa");
    // 3. Branding.
    ShowLogo(5);
    // 4. The address field with its history.
    ConnectionPanels connection;
    connection.interfacePanel = calibPanels.interfacepanel;
    connection.mainPanel = calibPanels.panel;
    connection.comPortDisplay = PANEL_DISPCOMPORT;
    connection.addressDisplay = PANEL_DISPIPADDRESS;
    connection.setBusy = SetButtonsDimmed;
    connection.historyFile = calibShell.ipComboBoxFileName;
    InitConnectionSetup(connection);
}

int StartCalib(const std::string& resourceFile, const ProgramOptions& options) {
    InstallLinkHooks();
    RegisterCalibCallbacks();
    if (LoadCalibPanels(resourceFile) < 0) return -1;

    DisplayPanel(calibPanels.panel);
    InitVars();
    // Applied after the defaults of InitVars and before the first connection attempt, so that the
    // attempt already runs with the options of the command line.
    ApplyProgramOptions(options);
    // 5. The first connection attempt.
    InitConnectPanel();
    TryToConnect();
    return 0;
}

// The link goes first, while the panel that the showStatus hook writes to still exists.
void ShutdownCalib() {
    ShutdownLink();
    DiscardCalibPanels();
}

// The program's state lives on this stack frame, and current makes it the one Program() returns.
// It is declared after state and so destroyed before it; everything that calls Program() has to
// run in between.
int RunCalib(int argc, char** argv) {
    ProgramState state;
    const CurrentProgram current(state);
    const ProgramOptions options = ParseProgramOptions(argc, argv);
    const int infoExit = AnswerInfoOptions(options, argc, argv, "Hue3CalibV60", kCalibTitle,
                                           "The white-balance calibration tool of the Hue3 colour sensor.");
    // A negative value means that no option asked for an answer and the start goes on; 0 or more
    // is the exit code, and no panel is loaded.
    if (infoExit >= 0) return infoExit;
    if (InitRuntime(argc, argv) < 0) return -1;
    if (StartCalib(kCalibResourceFile, options) < 0) return -1;
    RunUserInterface();
    ShutdownCalib();
    return 0;
}

} // namespace calib
