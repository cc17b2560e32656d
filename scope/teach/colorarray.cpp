// SPDX-License-Identifier: Apache-2.0
#include "scope/teach/colorarray.h"

#include "rte/core/fileutil.h"
#include "rte/core/popups.h"
#include "rte/panels/userint.h"
#include "scope/teach/colorarrayfile.h"
#include "scope/teach/rowcolors.h"
#include "scope/voruvstate.h"

#include <cstdio>

namespace {

// The one file dialog of the three buttons. Returns false when cancelled or when the path cannot
// be kept (longer than the start-up path file holds).
bool ChooseColorArrayFile(std::string& path) {
    std::string chosen;
    const int result =
        FileSelectPopup(shell.proj_dir, "ColorArray.car", "*.car", "ColorArray", VAL_SAVE_BUTTON, chosen);
    if (result == VAL_NO_FILE_SELECTED) return false;
    // The limit is 259 bytes, as one of the 260 bytes of the start-up path file is needed for the
    // closing zero. It holds for all three buttons, including the two that do not write that file.
    if (chosen.size() > static_cast<std::size_t>(colorarrayfile::kMaxPathLength)) {
        MessagePopup("ATTENTION!", " ATTENTION! \n \n The path " + chosen + " \n is longer than " +
                                       std::to_string(colorarrayfile::kMaxPathLength) + " characters. ");
        return false;
    }
    // The caller's string is set only here, so a cancelled or refused choice leaves it unchanged.
    path = chosen;
    return true;
}

void ReportFileError(const std::string& what, const std::string& path, const std::string& error) {
    MessagePopup("ATTENTION!", " ATTENTION! \n \n " + what + " " + path + " \n " + error + " ");
}

} // namespace

// Goes through two files, the path file and then the array it names. Load changes the colours only
// after a complete and valid read, so each early return leaves the ones already set and painted,
// and only a success needs a repaint.
void LoadStartupArray() {
    long long size = 0;
    // Serves as an existence test; the size is not looked at here, because the loaders check it
    // themselves.
    if (!GetFileInfo(shell.startupPathFileName, size)) return;
    std::string arrayPath;
    auto result = colorarrayfile::LoadStartupPath(shell.startupPathFileName, arrayPath);
    if (!result.ok) {
        std::fprintf(stderr, "Hue3-Voruv: %s %s; the default row colours stay\n",
                     shell.startupPathFileName.c_str(), result.error.c_str());
        return;
    }
    if (!GetFileInfo(arrayPath, size)) return;
    result = colorarrayfile::Load(arrayPath, rowColours.colorArray);
    if (!result.ok) {
        std::fprintf(stderr, "Hue3-Voruv: start-up colour array %s: %s The default row colours stay.\n",
                     arrayPath.c_str(), result.error.c_str());
        return;
    }
    PaintRowColorCells();
}

int CBF_ButtonSaveArray(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    std::string path;
    if (!ChooseColorArrayFile(path)) return 0;
    const auto result = colorarrayfile::Save(path, rowColours.colorArray);
    if (!result.ok) ReportFileError("Colour array file", path, result.error);
    return 0;
}

int CBF_ButtonGetArray(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    std::string path;
    if (ChooseColorArrayFile(path)) {
        // A rejected file leaves the colours as they were, since Load fills the array only at its
        // end.
        const auto result = colorarrayfile::Load(path, rowColours.colorArray);
        if (!result.ok) ReportFileError("Colour array file", path, result.error);
    }
    // Runs after a cancel or an error too, and then draws the unchanged colours again.
    PaintRowColorCells();
    return 0;
}

int CBF_ButtonSetStartupArray(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    std::string path;
    if (!ChooseColorArrayFile(path)) return 0;
    // Stores the path alone. The array it names is read by LoadStartupArray when the program next
    // starts, so the colours on the panel do not change now.
    const auto result = colorarrayfile::SaveStartupPath(shell.startupPathFileName, path);
    if (!result.ok) {
        ReportFileError("Start-up path file", shell.startupPathFileName, result.error);
        return 0;
    }
    MessagePopup("Startup File is:", path);
    return 0;
}
