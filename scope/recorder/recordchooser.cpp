// SPDX-License-Identifier: Apache-2.0
#include "scope/recorder/recordchooser.h"

#include "rte/core/popups.h"
#include "rte/panels/userint.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

#include <filesystem>

namespace {

// The record file to start from: the one in the file box, else record.dat in the program directory.
void StartingPoint(std::string& dir, std::string& file) {
    std::string boxed;
    GetCtrlVal(panels.recp, RECP_DISPRECFILE, boxed);
    const std::filesystem::path path(boxed);
    dir = boxed.empty() || !path.has_parent_path() ? shell.proj_dir : path.parent_path().string();
    file = boxed.empty() ? "record.dat" : path.filename().string();
}

} // namespace

bool ChooseRecordFile(const std::string& title, std::string& path) {
    std::string dir, file;
    StartingPoint(dir, file);
    return FileSelectPopup(dir, file, "*.dat", title, VAL_LOAD_BUTTON, path) == VAL_EXISTING_FILE_SELECTED;
}

void ReportBadRecordFile(const std::string& error) {
    MessagePopup("ATTENTION!", " ATTENTION! \n \n " + error + " ");
}
