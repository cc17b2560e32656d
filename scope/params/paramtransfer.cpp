// SPDX-License-Identifier: Apache-2.0
#include "scope/params/paramtransfer.h"

#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "link/codec.h"
#include "link/parameterfile.h"
#include "rte/core/popups.h"
#include "rte/eventloop.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"
#include "scope/busystate.h"
#include "scope/modes/panelmodes.h"
#include "scope/params/parameterset.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

#include <string>

namespace {

// Moves the parameter set between the panel and either the sensor or a parameter file, as
// transactionState.target says. SEND and GET look at that target when they are clicked: DATFILE
// leads to the file functions, any other value to SendPara or GetPara. The select buttons change
// only the target and their own display, so nothing is transferred until SEND or GET is committed.
// On the file paths the data pass through the variables and linkData.pp, in opposite directions
// for saving and loading.
constexpr double kAfterSendWait = 0.5;
const char* const kSelectHelp = " Select the source respectively the target for the parameter transfer.";

struct TargetButton {
    int control;
    int target;
};
constexpr TargetButton kTargetButtons[] = {{PANEL_RAM, RAM}, {PANEL_EEPROM, EEPROM}, {PANEL_FILE, DATFILE}};

// Asks for the parameter file; the path, or empty when the user cancelled.
std::string AskForParameterFile(int button) {
    std::string file_name;
    const int chosen = FileSelectPopup(shell.proj_dir, "init.dat", "*.dat", "init", button, file_name);
    // The comparison is >= so that a result above VAL_EXISTING_FILE_SELECTED, such as a new name
    // typed for a save, counts as chosen too.
    return chosen >= VAL_EXISTING_FILE_SELECTED ? file_name : std::string();
}

void ReportFileError(const std::string& path, const std::string& error) {
    MessagePopup("ATTENTION!", " ATTENTION! \n \n Parameter file " + path + " \n " + error + " ");
}

// The select rule for the button that changed.
void OnTargetButton(int control, int target) {
    int on = 0;
    GetCtrlVal(panels.panel, control, on);
    // A button switched off falls back to RAM, so a target stays selected: switching EEPROM off
    // selects RAM, and switching RAM off turns it straight on again.
    SelectTarget(on ? target : RAM);
}

} // namespace

void SelectTarget(int target) {
    Program().transactionState.target = static_cast<uint16_t>(target);
    // All three buttons are written, not just the clicked one, which keeps them exclusive: for
    // EEPROM they get 0, 1, 0.
    for (const auto& b : kTargetButtons)
        SetCtrlVal(panels.panel, b.control, b.target == target ? 1 : 0);
}

void SaveParameterFile() {
    const std::string path = AskForParameterFile(VAL_SAVE_BUTTON);
    if (path.empty()) return;
    // Panel to variables first, variables to pp second; the other way round the file would miss
    // the latest edits on the panel.
    CopyPanelToVars();
    Program().CopyVarsToPP();
    const auto result = parameterfile::Save(path, Program().linkData.pp);
    if (!result.ok) ReportFileError(path, result.error);
}

void LoadParameterFile() {
    const std::string path = AskForParameterFile(VAL_LOAD_BUTTON);
    if (path.empty()) return;
    // A file that is not a whole parameter set is refused; the panel keeps what it had.
    const auto result = parameterfile::Load(path, Program().linkData.pp);
    if (!result.ok) {
        ReportFileError(path, result.error);
        return;
    }
    // The order is fixed: pp fills the variables, these fill the controls, and only then can the
    // two be compared for words the panel could not show.
    Program().CopyPPtoVars();
    CopyVarsToPanel();
    ReportWordsThePanelChanged();
    AdaptPanelToParameters();
}

int CBF_ButtonSend(int, int, int event) {
    if (event == EVENT_COMMIT) {
        // The buttons stay dimmed until the wait below has ended, not just until the transfer
        // returns.
        SetButtonsDimmed(1);
        if (Program().transactionState.target == DATFILE)
            SaveParameterFile();
        else
            SendPara();
        // The sensor needs a moment to take the set before the next command.
        DelayWithEvents(kAfterSendWait);
        SetButtonsDimmed(0);
    }
    return HelpOnRightClick(
        event, " All the parameters of the PC-User-Interface are transferred to the sensor or to a "
               "selectable file. \n The target of the parameter transfer is determined by the "
               "select button (RAM, EEPROM, FILE). \n Shortcut Key: F9. ");
}

int CBF_ButtonGet(int, int, int event) {
    if (event == EVENT_COMMIT) {
        SetButtonsDimmed(1);
        if (Program().transactionState.target == DATFILE)
            LoadParameterFile();
        else
            GetPara();
        SetButtonsDimmed(0);
    }
    return HelpOnRightClick(
        event, " Sensor or file parameters are transferred to the PC-User-Interface. \n The source "
               "of the parameter transfer is determined by the select button (RAM, EEPROM, "
               "FILE). \n Shortcut Key: F10. ");
}

int CBF_SelectRAM(int, int control, int event) {
    if (event == EVENT_VAL_CHANGED) OnTargetButton(control, RAM);
    return HelpOnRightClick(event, kSelectHelp);
}

int CBF_SelectEEPROM(int, int control, int event) {
    if (event == EVENT_VAL_CHANGED) OnTargetButton(control, EEPROM);
    return HelpOnRightClick(event, kSelectHelp);
}

int CBF_SelectFILE(int, int control, int event) {
    if (event == EVENT_VAL_CHANGED) OnTargetButton(control, DATFILE);
    return HelpOnRightClick(event, kSelectHelp);
}
