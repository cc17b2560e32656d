// SPDX-License-Identifier: Apache-2.0
#include "scope/shell.h"

#include "common/connection.h"
#include "common/core/commandline.h"
#include "common/core/linkstate.h"
#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "common/core/transport.h"
#include "link/codec.h"
#include "rte/controls/graph.h"
#include "rte/core/comports.h"
#include "rte/core/configdir.h"
#include "rte/core/datafiles.h"
#include "rte/core/fileutil.h"
#include "rte/eventloop.h"
#include "rte/panels/userint.h"
#include "rte/popups/infotext.h"
#include "scope/busystate.h"
#include "scope/live/livedisplay.h"
#include "scope/modes/panelmodes.h"
#include "scope/params/parameterset.h"
#include "scope/recorder/exportcommand.h"
#include "scope/teach/colorarray.h"
#include "scope/teach/rowcolors.h"
#include "scope/teach/separationview.h"
#include "scope/teach/zoomview.h"
#include "scope/voruvcallbacks.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

// Starts, runs and ends the operator program. RunVoruv first settles the command lines that need
// no panel; StartVoruv then installs the hooks, registers the callbacks, loads the panels, sets
// the initial state and tries to connect, after which the event loop runs until shutdown. The link
// and transaction code reaches the panels through the functions set in InstallLinkHooks, so a
// parameter set or data frame comes back here to be shown. The panel handles are shared through
// the panels structure.
const char* const kVoruvResourceFile = "Hue3-Voruv V60.uir";
const char* const kVoruvTitle = "Hue3-Voruv V6.0";

namespace {

const char* const kLogoFile = "hue3logo.png";

struct GroupTableCell {
    int column = 1;
    int row = 1;
} g_groupTableActiveCell;

// Status display of the main panel, for the link's messages.
void ShowStatus(const char* text) {
    SetCtrlVal(panels.panel, PANEL_STATUS, text);
}

// Clears the recorder flag together with the poll state, so that no recording stays marked as
// running once polling has stopped.
void StopPolling() {
    Program().transactionState.poll = 0;
    shell.recorderRun = 0;
}

// Copying to the panel comes first, since words the panel changes can be reported only after it
// holds them.
void ShowParametersRead() {
    CopyVarsToPanel();
    ReportWordsThePanelChanged();
    AdaptPanelToParameters();
}

// The copy comes first so that the display and the plot work with this frame and not with the one
// before it.
void ShowFrame() {
    CopyDatatoVars();
    DisplayData();
    PlotData();
}

// The hooks belong to the current ProgramState, so one must be in place before this runs; RunVoruv
// sets it up with CurrentProgram.
void InstallLinkHooks() {
    Program().linkHooks.showStatus = ShowStatus;
    Program().linkHooks.stopPolling = StopPolling;
    Program().linkHooks.setWaitCursor = SetWaitCursor;
    Program().transactionHooks.takePanelIntoVars = CopyPanelToVars;
    Program().transactionHooks.showParametersRead = ShowParametersRead;
    Program().transactionHooks.showDataFrame = ShowFrame;
    Program().transactionHooks.readParametersAfterCheck = true;
}

} // namespace

void ShowLogo(int variant) {
    // The operator program is branded with variant 5 only; no other variant is defined here.
    if (variant != 5) return;
    SetCtrlAttribute(panels.panel, PANEL_DECORATION, ATTR_FRAME_COLOR, 0x0080FF);
    SetCtrlAttribute(panels.panel, PANEL_LOGO, ATTR_TOP, 6);
    SetCtrlAttribute(panels.panel, PANEL_LOGO, ATTR_LEFT, 325);
    DisplayImageFile(panels.panel, PANEL_LOGO, FindDataFile(kLogoFile));
    ShowInfoText3(panels.panel, kVoruvTitle, 323, 30, 18);
    ShowInfoText3(panels.panel, "Hue3 colour sensor", 15, 5, 12);
    ShowInfoText3(panels.panel, "Operator software", 15, 20, 12);
    ShowInfoText3(panels.panel, "RS-232 and TCP/IP", 15, 35, 12);
}

int LoadVoruvPanels(const std::string& resourceFile) {
    int* const handles[] = {&panels.panel,  &panels.recp,           &panels.srcp,  &panels.graphp,
                            &panels.teachp, &panels.interfacepanel, &panels.pgroup};
    // Runs parallel to handles: entry i here is loaded into entry i there, so a new panel needs
    // both lists and the loop bound changed.
    const int ids[] = {PANEL, RECP, SRCP, GRAPHP, TEACHP, INTERFACEP, PGROUP};
    for (int i = 0; i < 7; ++i) {
        *handles[i] = LoadPanel(0, resourceFile.c_str(), ids[i]);
        // Stops at the first failure. The failed entry keeps its negative code, which
        // DiscardVoruvPanels does not discard but sets to 0.
        if (*handles[i] < 0) return -1;
    }
    return 0;
}

void InitVars() {
    // 1. Defaults.
    InitLinkDefaults();
    shell.recorderRun = 0;
    // 2. The group table's active cell, restored when the group panel opens.
    GetActiveTableCell(panels.pgroup, PGROUP_GROUPTABLE, g_groupTableActiveCell.column,
                       g_groupTableActiveCell.row);
    // 3. Paths.
    shell.proj_dir = GetProjectDir();
    const std::string configDir = GetConfigDir();
    shell.ipComboBoxFileName = JoinPath(configDir, "IPComboBoxHue3v60.ipa");
    shell.startupPathFileName = JoinPath(configDir, "StartupPath.sup");
    // 4. The border line of the colour plane.
    for (int i = 0; i < 4096; ++i) {
        // The two ramps mirror each other: at i = 1000 rampUp holds 1000 and rampDown 3095, and
        // each pair adds up to 4095.
        shell.rampUp[i] = static_cast<uint16_t>(i);
        shell.rampDown[i] = static_cast<uint16_t>(4095 - i);
    }
    // 5.-7. Layout: zoom graph behind, parameter view, SOURCE, branding.
    CloseZoomGraph();
    SetCtrlVal(panels.panel, PANEL_PARAVISIBLE, 1);
    ShowParameterView();
    ShowSource();
    ShowLogo(5);
    // 8.-9.
    CopyPanelToVars();
    SetActiveTableCell(panels.panel, PANEL_TEACHTABLE, 1, 1);
    // 10. Row colours: the start-up cycle, or the start-up colour array when one is named.
    ResetColorArray();
    // Painted before the start-up array is tried, because LoadStartupArray paints only after a
    // successful load.
    PaintRowColorCells();
    LoadStartupArray();
    // 11. The address field with its history.
    ConnectionPanels connection;
    connection.interfacePanel = panels.interfacepanel;
    connection.mainPanel = panels.panel;
    connection.comPortDisplay = PANEL_DISPCOMPORT;
    connection.addressDisplay = PANEL_DISPIPADDRESS;
    connection.setBusy = SetButtonsDimmed;
    // Uses the path built in step 3, so this step must stay behind it.
    connection.historyFile = shell.ipComboBoxFileName;
    InitConnectionSetup(connection);
    // 12. The separation list follows the teach table from now on.
    StartSeparationView();
}

void ShutdownVoruv() {
    // The link's status hook writes to the main panel, so the link is closed while that panel
    // still exists.
    ShutdownLink();
    EndConnectionSetup();
    DiscardVoruvPanels();
}

int StartVoruv(const std::string& resourceFile, const ProgramOptions& options) {
    InstallLinkHooks();
    // Callbacks are registered before the panels are loaded, and the panels are loaded before
    // InitVars, which reads and sets their controls.
    RegisterVoruvCallbacks();
    if (LoadVoruvPanels(resourceFile) < 0) return -1;

    DisplayPanel(panels.panel);
    InitVars();
    // Comes after InitVars, so that its defaults cannot overwrite the command-line choices, and
    // before the first connection attempt.
    ApplyProgramOptions(options);
    // The first connection attempt.
    InitConnectPanel();
    TryToConnect();
    return 0;
}

void DiscardVoruvPanels() {
    for (int* handle : {&panels.recp, &panels.srcp, &panels.graphp, &panels.teachp, &panels.interfacepanel,
                        &panels.pgroup, &panels.panel}) {
        // Only a positive handle is discarded. As each one is then set to 0, a second call finds
        // nothing left to do.
        if (*handle > 0) DiscardPanel(*handle);
        *handle = 0;
    }
}

int RunVoruv(int argc, char** argv) {
    // The state lives on this stack frame and so outlasts the start, the event loop and the
    // shutdown, which all reach it through Program().
    ProgramState state;
    const CurrentProgram current(state);
    const int exportExit = RunExportCsvCommand(argc, argv);
    // A negative result lets the start go on; 0 or more is the exit code of the program, returned
    // before the runtime or a panel is set up.
    if (exportExit >= 0) return exportExit;
    const ProgramOptions options = ParseProgramOptions(argc, argv);
    const int infoExit =
        AnswerInfoOptions(options, argc, argv, "Hue3-Voruv", kVoruvTitle,
                          "The operator program of the Hue3 colour sensor.", kExportCsvUsage);
    if (infoExit >= 0) return infoExit;
    if (InitRuntime(argc, argv) < 0) return -1;
    if (StartVoruv(kVoruvResourceFile, options) < 0) return -1;
    RunUserInterface();
    ShutdownVoruv();
    return 0;
}
