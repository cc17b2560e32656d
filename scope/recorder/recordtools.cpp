/*
 * Lets the user pick a written record file and either converts it to CSV or hands the request on
 * to the replay. Button commits start the work, and a popup tells of a bad file, a cut-off last
 * line or success. The dialog starts from the recorder panel's file box, which is read afresh for
 * each choice.
 */
#include "scope/recorder/recordtools.h"

#include "rte/core/fileutil.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"
#include "rte/popups/popups.h"
#include "scope/recorder/recordergraph.h"
#include "scope/recorder/recordexport.h"
#include "scope/recorder/recordreplay.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

#include <filesystem>

namespace {

// The record file to start from: the one in the file box, else record.dat in the program directory.
void StartingPoint(std::string& dir, std::string& file) {
    // A boxed "data/run1.dat" gives "data" and "run1.dat"; a bare "run1.dat" has no parent path,
    // so the program directory is paired with it.
    std::string boxed;
    GetCtrlVal(panels.recp, RECP_DISPRECFILE, boxed);
    const std::filesystem::path path(boxed);
    dir = boxed.empty() || !path.has_parent_path() ? shell.proj_dir : path.parent_path().string();
    file = boxed.empty() ? "record.dat" : path.filename().string();
}

int CBF_ButtonExportCsv(int, int, int event) {
    if (event == EVENT_COMMIT) ExportRecordFileAsCsv();
    return HelpOnRightClick(event, " Write a record file as CSV \n (comma-separated, for spreadsheets). ");
}

int CBF_ButtonReplayRecord(int, int, int event) {
    if (event == EVENT_COMMIT) ReplayRecordFile();
    return HelpOnRightClick(event, " Show a record file in the graph. ");
}

} // namespace

bool ChooseRecordFile(const std::string& title, std::string& path) {
    std::string dir, file;
    StartingPoint(dir, file);
    // Just an existing file counts as chosen, so a new name typed into the dialog gives false, as
    // a cancel does.
    return FileSelectPopup(dir, file, "*.dat", title, VAL_LOAD_BUTTON, path) == VAL_EXISTING_FILE_SELECTED;
}

void ReportBadRecordFile(const std::string& error) {
    MessagePopup("ATTENTION!", " ATTENTION! \n \n " + error + " ");
}

void ExportRecordFileAsCsv() {
    std::string recordPath;
    if (!ChooseRecordFile("RECORD FILE TO EXPORT", recordPath)) return;
    const std::filesystem::path csvDefault(recordfile::CsvPathFor(recordPath));
    std::string csvPath;
    // Here a new name is as good as an existing one; only a cancel ends the export.
    if (FileSelectPopup(csvDefault.parent_path().string(), csvDefault.filename().string(), "*.csv",
                        "CSV FILE", VAL_SAVE_BUTTON, csvPath) == VAL_NO_FILE_SELECTED)
        return;
    std::string warning;
    const std::string error = recordfile::ExportCsv(recordPath, csvPath, warning);
    if (!error.empty()) {
        ReportBadRecordFile(error);
        return;
    }
    // Every whole line was exported; the one cut off is named.
    if (!warning.empty()) ReportBadRecordFile(warning);
    MessagePopup("INFO!", "File has been saved!");
}

// The export and replay callbacks are local to this file, so this registration by name is the only
// way to reach them.
void RegisterRecordToolCallbacks() {
    RegisterCtrlCallback("CBF_ButtonExportCsv", CBF_ButtonExportCsv);
    RegisterCtrlCallback("CBF_ButtonReplayRecord", CBF_ButtonReplayRecord);
    RegisterCtrlCallback("CBF_ButtonCancelReplay", CBF_ButtonCancelReplay);
}
