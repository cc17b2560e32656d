// SPDX-License-Identifier: Apache-2.0
#include "scope/recorder/recordreplay.h"

#include "rte/core/eventloop.h"
#include "rte/core/fileutil.h"
#include "rte/core/popups.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"
#include "scope/recorder/recordchooser.h"
#include "scope/recorder/recordergraph.h"
#include "scope/recorder/recordreader.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Work between two looks at the events: well under the 100 ms a user notices as a pause, the
// repaint of the graph included.
constexpr double kSliceSeconds = 0.015;
constexpr std::size_t kClockEvery = 256; // records between two looks at the clock
constexpr std::size_t kMaxBatch = 16384; // records drawn at once

struct ReplayRun {
    bool running = false;
    bool cancelled = false;
} g_replay;

// What starts another loop or draws into the graph stays dimmed while a replay runs.
constexpr int kLockedControls[] = {RECP_BUTTONREPLAYRECORD, RECP_BUTTONEXPORTCSV,    RECP_BUTTONSTARTRECORD,
                                   RECP_BUTTONSTARTPOLLING, RECP_BUTTONMANUALRECORD, RECP_SELECTDATAREC};

void ShowProgress(const std::string& text) {
    SetCtrlVal(panels.recp, RECP_REPLAYPROGRESS, text);
}

void LockForReplay(bool locked) {
    for (int control : kLockedControls)
        SetCtrlAttribute(panels.recp, control, ATTR_DIMMED, locked);
    SetCtrlAttribute(panels.recp, RECP_BUTTONCANCELREPLAY, ATTR_DIMMED, !locked);
    g_replay.running = locked;
}

struct PassResult {
    bool ok = false;
    std::string error, warning;
};

// Reads the whole file once; with draw, every record goes into the graph. Events are served between
// slices, the progress shown with them.
PassResult ReadPass(const std::string& path, const char* phase, std::uintmax_t size, bool draw) {
    PassResult result;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = path + ": cannot be read: " + std::strerror(errno);
        return result;
    }
    recordfile::RecordReader reader(in);
    std::vector<recordfile::Record> batch;
    recordfile::Record record;
    double sliceStart = Timer();
    for (std::size_t n = 1;; ++n) {
        const bool more = reader.next(record);
        if (more && draw) batch.push_back(record);
        const bool sliceOver = n % kClockEvery == 0 && Timer() - sliceStart >= kSliceSeconds;
        if (!more || sliceOver || batch.size() >= kMaxBatch) {
            AddRecordsToGraph(batch);
            batch.clear();
            const auto percent = size > 0 ? reader.bytesRead() * 100 / size : 100;
            ShowProgress(std::string("REPLAY: ") + phase + " " + std::to_string(percent) + " %");
            ProcessSystemEvents();
            if (g_replay.cancelled) return result;
            sliceStart = Timer();
        }
        if (!more) break;
    }
    if (reader.failed()) {
        result.error = path + ", line " + std::to_string(reader.errorLine()) + ": " + reader.error();
        return result;
    }
    if (!reader.warning().empty()) result.warning = path + ", " + reader.warning();
    result.ok = true;
    return result;
}

} // namespace

void ReplayRecordFile() {
    if (shell.recorderRun) {
        MessagePopup("ATTENTION!", " The graph is in use. \n Stop the recording or polling first. ");
        return;
    }
    if (g_replay.running) return;
    std::string path;
    if (!ChooseRecordFile("RECORD FILE TO REPLAY", path)) return;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    g_replay.cancelled = false;
    LockForReplay(true);
    // The whole file is checked before the graph is touched: a bad line leaves it as it was.
    PassResult pass = ReadPass(path, "CHECKING", ec ? 0 : size, false);
    if (pass.ok && !g_replay.cancelled) {
        ClearRecordGraph();
        DisplayPanel(panels.graphp);
        pass = ReadPass(path, "DRAWING", ec ? 0 : size, true);
    }
    LockForReplay(false);
    ShowProgress(g_replay.cancelled ? "REPLAY CANCELLED" : "");
    if (g_replay.cancelled) return;
    if (!pass.error.empty())
        ReportBadRecordFile(pass.error);
    else if (!pass.warning.empty())
        ReportBadRecordFile(pass.warning);
}

void CancelReplay() {
    if (g_replay.running) g_replay.cancelled = true;
}

bool ReplayRunning() {
    return g_replay.running;
}

int CBF_ButtonCancelReplay(int, int, int event) {
    if (event == EVENT_COMMIT) CancelReplay();
    return HelpOnRightClick(event, " Stop the replay; the graph keeps what was drawn. ");
}
