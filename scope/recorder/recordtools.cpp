// SPDX-License-Identifier: Apache-2.0
#include "scope/recorder/recordtools.h"

#include "rte/core/popups.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"
#include "scope/recorder/recordchooser.h"
#include "scope/recorder/recordexport.h"
#include "scope/recorder/recordreplay.h"

#include <filesystem>

namespace {

// Lets buttons start the CSV export or the replay of a record file. The handlers are bound by name
// in RegisterRecordToolCallbacks; they act on a commit and then pass the event on to the
// right-click help. The export is a chain of choosing the record, choosing the target, converting
// and reporting, and a cancelled dialog ends it before the conversion starts.
int CBF_ButtonExportCsv(int, int, int event) {
    if (event == EVENT_COMMIT) ExportRecordFileAsCsv();
    return HelpOnRightClick(event, " Write a record file as CSV \n (comma-separated, for spreadsheets). ");
}

int CBF_ButtonReplayRecord(int, int, int event) {
    if (event == EVENT_COMMIT) ReplayRecordFile();
    return HelpOnRightClick(event, " Show a record file in the graph. ");
}

} // namespace

void ExportRecordFileAsCsv() {
    std::string recordPath;
    if (!ChooseRecordFile("RECORD FILE TO EXPORT", recordPath)) return;
    // The proposed CSV path is split because the file box takes the folder and the name
    // separately.
    const std::filesystem::path csvDefault(recordfile::CsvPathFor(recordPath));
    std::string csvPath;
    if (FileSelectPopup(csvDefault.parent_path().string(), csvDefault.filename().string(), "*.csv",
                        "CSV FILE", VAL_SAVE_BUTTON, csvPath) == VAL_NO_FILE_SELECTED)
        return;
    std::string warning;
    // A returned text means failure and ends the export, while a text in warning still leads on to
    // the saved message.
    const std::string error = recordfile::ExportCsv(recordPath, csvPath, warning);
    if (!error.empty()) {
        ReportBadRecordFile(error);
        return;
    }
    // Every whole line was exported; the one cut off is named.
    if (!warning.empty()) ReportBadRecordFile(warning);
    MessagePopup("INFO!", "File has been saved!");
}

void RegisterRecordToolCallbacks() {
    RegisterCtrlCallback("CBF_ButtonExportCsv", CBF_ButtonExportCsv);
    RegisterCtrlCallback("CBF_ButtonReplayRecord", CBF_ButtonReplayRecord);
    RegisterCtrlCallback("CBF_ButtonCancelReplay", CBF_ButtonCancelReplay);
}
