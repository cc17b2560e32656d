// SPDX-License-Identifier: Apache-2.0
#include "scope/recorder/recordloop.h"

#include "common/core/linkstate.h"
#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "common/core/transport.h"
#include "link/codec.h"
#include "rte/core/appendfile.h"
#include "rte/core/fileutil.h"
#include "rte/eventloop.h"
#include "rte/panels/userint.h"
#include "scope/live/livedisplay.h"
#include "scope/recorder/recordergraph.h"
#include "scope/recorder/recorderstate.h"
#include "scope/recorder/recordfile.h"
#include "scope/recorder/recordtime.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace {

constexpr double kPollPause = 0.050;
// The wait looks at the clock four times a second (for the time left); STOP ends it at once.
constexpr double kWaitSlice = 0.25;

// A line of the record loop is handed to the operating system as soon as it is stamped and put on
// the disk at the start of the next wait, which is shorter by the time that takes: a slow disk does
// not lengthen the period. A killed program has lost nothing; a power cut at most the last line.
bool g_syncPending = false;
std::string g_syncPath; // SELECT FILE may change the record path before the sync
double g_lastSyncSeconds = 0.0;

// Counts and record times stay far below 2^31 (at most 49710 days).
void Show(int control, uint64_t value) {
    SetCtrlVal(panels.recp, control, static_cast<int>(value));
}

// One order-19 exchange; the frame is decoded and shown, and the line is watched behind it from now
// on. On a time-out: "TIMEOUT", the attention popup, and the run flag cleared. afterFrame: a frame of
// this loop came before, so stray bytes in the line before the request make that one suspect, and
// they end the loop the same way.
bool RequestRecorderFrame(bool afterFrame) {
    Program().linkData.order = ORDER_RECORD;
    Program().FillTxBuf(ORDER_RECORD, 0);
    GetDataFrame();
    if (Program().linkExchange.bytesToRead != 0 || (afterFrame && Program().linkExchange.strayBytes > 0)) {
        ReportTimeout();
        shell.recorderRun = 0;
        return false;
    }
    recorder.frameLook.mark(ProgramSession());
    Program().GetRxBufData();
    CopyDatatoVars();
    ShowRecorderData();
    return true;
}

// Seconds until the last line of the recording is written, the line being waited for included.
uint64_t SecondsLeft(double elapsedInWait) {
    const RecorderState& r = recorder;
    const uint64_t linesAfterThis = r.recordNumber > r.recordCount ? r.recordNumber - r.recordCount - 1u : 0u;
    const double inThisWait = std::max(0.0, r.recordInterval - elapsedInWait);
    return static_cast<uint64_t>(std::ceil(inThisWait)) + linesAfterThis * r.recordInterval;
}

bool AppendRecordLine(int sync) {
    const FrameVars& f = frameVars;
    const recordfile::Values values{f.dataR, f.dataG, f.dataB, f.dataX, f.dataY, f.dataINT, f.dataTEMP};
    const std::string line = recordfile::DataLine(recordfile::StampNow(), values);
    // Only into a file that the recorder started: a file removed meanwhile is a failed write, not a
    // new file without its header.
    return AppendToFile(recorder.recordPath, line, APPEND_EXISTING_ONLY, recorder.writeError, sync) == 0;
}

// The sync the last line of the record loop left; false (and the run flag cleared) when it failed.
bool SyncRecordFile() {
    const double start = Timer();
    const bool synced = !g_syncPending || SyncFileToDisk(g_syncPath, recorder.writeError) == 0;
    g_syncPending = false;
    g_lastSyncSeconds = Timer() - start;
    if (!synced) shell.recorderRun = 0;
    return synced;
}

} // namespace

void ShowRecordTime(uint64_t seconds) {
    const RecordTime t = SplitRecordTime(seconds);
    Show(RECP_DISPDAYS, t.days);
    Show(RECP_DISPHOURS, t.hours);
    Show(RECP_DISPMINUTES, t.minutes);
    Show(RECP_DISPSECONDS, t.seconds);
}

void ShowTimeLeft(uint64_t seconds) {
    const RecordTime t = SplitRecordTime(seconds);
    char text[64];
    std::snprintf(text, sizeof text, "%llu d %u h %u min %u s", static_cast<unsigned long long>(t.days),
                  t.hours, t.minutes, t.seconds);
    SetCtrlVal(panels.recp, RECP_DISPTIMELEFT, text);
}

void ClearTimeLeft() {
    SetCtrlVal(panels.recp, RECP_DISPTIMELEFT, "");
}

bool RecordedFrameStood() {
    QuietLook& look = recorder.frameLook;
    if (!look.marked()) return true;
    const double left = look.secondsLeft();
    if (left > 0.0) DelayWithEvents(left);
    return look.stood();
}

void CalcRecordTime() {
    RecorderState& r = recorder;
    int interval = 0;
    int number = 0;
    GetCtrlVal(panels.recp, RECP_EDITINTERVAL, interval);
    GetCtrlVal(panels.recp, RECP_EDITRECVAL, number);
    r.recordInterval = static_cast<uint16_t>(interval);
    r.recordNumber = static_cast<uint16_t>(number);
    SetCtrlVal(panels.recp, RECP_DISPRECORDEDVALUES, 0);
    SetCtrlVal(panels.recp, RECP_DISPREMAINING, static_cast<int>(r.recordNumber));
    ShowRecordTime(RecordSeconds(r.recordInterval, r.recordNumber));
}

void ShowRecorderData() {
    const FrameVars& f = frameVars;
    const std::pair<int, uint16_t> shown[] = {
        {RECP_DISPRED, f.dataR},     {RECP_BARRED, f.dataR},   {RECP_DISPGREEN, f.dataG},
        {RECP_BARGREEN, f.dataG},    {RECP_DISPBLUE, f.dataB}, {RECP_BARBLUE, f.dataB},
        {RECP_DISPX, f.dataX},       {RECP_DISPY, f.dataY},    {RECP_DISPINT, f.dataINT},
        {RECP_DISPTEMP, f.dataTEMP},
    };
    for (const auto& [control, value] : shown)
        SetCtrlVal(panels.recp, control, static_cast<int>(value));
}

bool WriteRecordLine() {
    return AppendRecordLine(APPEND_AND_SYNC);
}

void WaitRecordInterval() {
    const double t0 = Timer();
    // The sync of the last line already took part of the interval.
    const double interval = std::max(0.0, recorder.recordInterval - g_lastSyncSeconds);
    uint64_t shownLeft = UINT64_MAX;
    WaitFor(
        [&] {
            const double elapsed = Timer() - t0;
            const uint64_t left = SecondsLeft(elapsed + g_lastSyncSeconds);
            if (left != shownLeft) {
                ShowTimeLeft(left);
                shownLeft = left;
            }
            return shell.recorderRun != 1;
        },
        interval, kWaitSlice); // ends at the interval to the millisecond
}

void RecordLoop() {
    RecorderState& r = recorder;
    shell.recorderRun = 1;
    r.recordCount = 0;
    r.writeError.clear();
    g_syncPending = false;
    CalcRecordTime();
    while (shell.recorderRun == 1) {
        // Each frame before was vouched for after its wait: stray bytes now are not its rest.
        if (!RequestRecorderFrame(false)) break;
        PlotRecordedFrame();
        if (!SyncRecordFile()) break;
        WaitRecordInterval();
        // The wait watched the line behind the frame: one taken out of place, its rest come late, is
        // not written and ends the recording as a frame that did not come.
        if (!RecordedFrameStood()) {
            ReportTimeout();
            shell.recorderRun = 0;
            break;
        }
        // The line is written after the wait, stamped with that moment; a STOP during the wait still
        // writes the frame already received.
        if (!AppendRecordLine(APPEND_SYNC_LATER)) {
            shell.recorderRun = 0;
            break;
        }
        g_syncPending = true;
        g_syncPath = r.recordPath;
        ++r.recordCount;
        Show(RECP_DISPRECORDEDVALUES, r.recordCount);
        Show(RECP_DISPREMAINING, static_cast<uint16_t>(r.recordNumber - r.recordCount));
        ShowTimeLeft(RecordSeconds(r.recordInterval, static_cast<uint16_t>(r.recordNumber - r.recordCount)));
        if (r.recordCount == r.recordNumber) shell.recorderRun = 0;
    }
    if (r.writeError.empty()) SyncRecordFile();
}

void PollRecorderData() {
    shell.recorderRun = 1;
    bool afterFrame = false;
    while (shell.recorderRun == 1) {
        afterFrame = RequestRecorderFrame(afterFrame);
        // Serves events (STOP POLLING, MANUAL RECORD) for the pause between two requests.
        DelayWithEvents(kPollPause);
    }
}
