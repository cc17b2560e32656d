// SPDX-License-Identifier: Apache-2.0
#include "scope/recorder/recorder.h"

#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "rte/core/appendfile.h"
#include "rte/core/popups.h"
#include "rte/panels/userint.h"
#include "rte/popups/helppopup.h"
#include "scope/recorder/recordergraph.h"
#include "scope/recorder/recordfile.h"
#include "scope/recorder/recordloop.h"
#include "scope/recorder/recordreplay.h"
#include "scope/recorder/recordtime.h"
#include "scope/recorder/recordtools.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

#include <filesystem>
#include <system_error>

namespace {

// Shown before a recording and when an existing file is chosen (the blanks are part of the text).
const char* const kFileWarning = " Make sure, that the file is not opened by any other program.              "
                                 "                      \n Otherwise it can not be saved.";
constexpr int kStartRecordColour = 0xE0E0E0;
constexpr int kRecordingColour = 0xFF0000;

// A control that belongs to one mode only has to be in one of these two lists: SetRecorderLayout
// shows one list, hides the other and leaves the remaining controls as they are.
constexpr int kIntervalModeControls[] = {
    RECP_EDITINTERVAL, RECP_EDITRECVAL,   RECP_DISPDAYS,      RECP_DISPHOURS,         RECP_DISPMINUTES,
    RECP_DISPSECONDS,  RECP_DISPTIMELEFT, RECP_DISPREMAINING, RECP_BUTTONSTARTRECORD, RECP_BUTTONSTOPRECORD};
constexpr int kManualModeControls[] = {RECP_BUTTONSTARTPOLLING, RECP_BUTTONSTOPPOLLING,
                                       RECP_BUTTONMANUALRECORD};

int Recp() {
    return panels.recp;
}

int ReadInt(int control) {
    int v = 0;
    GetCtrlVal(Recp(), control, v);
    return v;
}

// Replaces recorder.recordPath with what the file box holds, so a recording or a manual frame goes
// to the path seen on the panel. A path set in recordPath alone would be lost here, which is why
// BeginRecordFile also puts it into the box.
void TakeRecordPathFromFileBox() {
    GetCtrlVal(Recp(), RECP_DISPRECFILE, recorder.recordPath);
}

void ReportWriteFailure(const std::string& path, const std::string& reason, const std::string& consequence) {
    MessagePopup("ATTENTION!", " ATTENTION! \n \n Record file " + path +
                                   " \n could not be written: " + reason + " \n " + consequence + " ");
}

// A file that cannot be begun is reported and changes nothing: the file box and the file the lines
// go to stay as they were (also during a recording).
void ReportUnusableFile(const std::string& path, const std::string& reason) {
    ReportWriteFailure(path, reason, "No record file was selected.");
}

// The file begins with the header, then its path goes into the file box and the lines follow it.
void BeginRecordFile(const std::string& path) {
    // WriteRecordHeader takes its path from recorder.recordPath and leaves a failure in
    // recorder.writeError. The new path therefore has to be set before the attempt, and the old
    // one is kept to go back to.
    const std::string previous = recorder.recordPath;
    recorder.recordPath = path;
    // Only a failure of this header may count below, so an older reason is removed first.
    recorder.writeError.clear();
    WriteRecordHeader();
    if (!recorder.writeError.empty()) {
        // Copied because the shared field is emptied before the popup uses the text.
        const std::string reason = recorder.writeError;
        recorder.recordPath = previous;
        // StartRecord reads this field after its loop; a reason left here could pass for a failure
        // of a recording that is still running.
        recorder.writeError.clear();
        ReportUnusableFile(path, reason);
        return;
    }
    SetCtrlVal(Recp(), RECP_DISPRECFILE, path);
}

void SetDimmed(std::initializer_list<int> controls, int dim) {
    for (int control : controls)
        SetCtrlAttribute(Recp(), control, ATTR_DIMMED, dim);
}

// The interval and number fields and START RECORD take no input while a recording runs; the
// time left is counted down in its own display meanwhile.
void LockRecordSettings(bool locked) {
    const int mode = locked ? VAL_INDICATOR : VAL_HOT;
    SetCtrlAttribute(Recp(), RECP_EDITINTERVAL, ATTR_CTRL_MODE, mode);
    SetCtrlAttribute(Recp(), RECP_EDITRECVAL, ATTR_CTRL_MODE, mode);
    SetCtrlAttribute(Recp(), RECP_BUTTONSTARTRECORD, ATTR_TEXT_BGCOLOR,
                     locked ? kRecordingColour : kStartRecordColour);
    SetCtrlAttribute(Recp(), RECP_BUTTONSTARTRECORD, ATTR_CTRL_MODE, mode);
    // The display starts from the whole planned time, so recordInterval and recordNumber must hold
    // their final values before the settings are locked.
    if (locked)
        ShowTimeLeft(RecordSeconds(recorder.recordInterval, recorder.recordNumber));
    else
        ClearTimeLeft();
}

// Clears the run flag before anything is reset. The mode is read from the control because
// recorder.recordMode keeps the previous one until SetRecorderLayout stores the new one at the
// end.
void ChangeRecordMode() {
    shell.recorderRun = 0;
    const int mode = ReadInt(RECP_SELECTDATAREC);
    if (mode == RECORD_MANUAL_MODE) {
        SetCtrlVal(Recp(), RECP_DISPRECORDEDVALUES, 0);
        recorder.recordCount = 0;
    }
    if (mode == RECORD_INTERVAL_MODE) CalcRecordTime();
    ClearRecordGraph();
    SetRecorderLayout();
}

// --- callbacks ----------------------------------------------------------------------------------

int CBF_ButtonOpenRecorder(int, int, int event) {
    if (event == EVENT_COMMIT) OpenRecorder();
    return HelpOnRightClick(event, " Open recorder to record data frames. ");
}

int CBF_ButtonCloseRecorder(int, int, int event) {
    if (event == EVENT_COMMIT) CloseRecorder();
    return HelpOnRightClick(event, " Close recorder and return to scope. ");
}

int CBF_RECP(int, int event) {
    // The main panel is hidden while the recorder is open, so closing the window has to take the
    // same way as the close button to bring it back.
    if (event == EVENT_CLOSE) CloseRecorder();
    return 0;
}

int CBF_EditSelectDataRec(int, int, int event) {
    if (event == EVENT_COMMIT) ChangeRecordMode();
    return HelpOnRightClick(event, " Select how to record data frame. ");
}

int CBF_ButtonSelRecFile(int, int, int event) {
    if (event == EVENT_COMMIT) SelectRecordFile();
    return HelpOnRightClick(event, " Select a record file for data save. ");
}

int CBF_EditInterval(int, int, int event) {
    if (event == EVENT_COMMIT) CalcRecordTime();
    return HelpOnRightClick(event,
                            " Choose a even interval for recording. \n Minimum interval is 1 second. ");
}

int CBF_EditRecVal(int, int, int event) {
    if (event == EVENT_COMMIT) CalcRecordTime();
    return HelpOnRightClick(event, " Choose how many Data should be recorded. ");
}

int CBF_ButtonStartRecord(int, int, int event) {
    if (event == EVENT_COMMIT) {
        // StartRecord returns when the recording has ended or the user has declined it, so both
        // controls are dimmed for all of that time and come back either way.
        SetDimmed({RECP_SELECTDATAREC, RECP_BUTTONSTARTRECORD}, 1);
        ClearRecordGraph();
        StartRecord();
        SetDimmed({RECP_SELECTDATAREC, RECP_BUTTONSTARTRECORD}, 0);
    }
    return HelpOnRightClick(event,
                            " Start record. \n Record R,G,B,X,Y,INT, TEMP \n respectively R,G,B,s,i,M,TEMP.");
}

int CBF_ButtonStopRecord(int, int, int event) {
    if (event == EVENT_COMMIT) StopRecorder();
    return HelpOnRightClick(event, " Stop data record.");
}

int CBF_ButtonStartPolling(int, int, int event) {
    if (event == EVENT_COMMIT) {
        // MANUAL RECORD is not dimmed here, since frames are taken by hand while polling runs.
        SetDimmed({RECP_BUTTONSTARTPOLLING, RECP_SELECTDATAREC}, 1);
        PollRecorderData();
        SetDimmed({RECP_BUTTONSTARTPOLLING, RECP_SELECTDATAREC}, 0);
    }
    return HelpOnRightClick(
        event, " Starts data transfer (R,G,B,X,Y,INT,TEMP respectively \n R,G,B,s,i,M,TEMP from "
               "sensor to PC. \n The data are shown in the displays, color bars and in the graph. ");
}

int CBF_ButtonStopPolling(int, int, int event) {
    if (event == EVENT_COMMIT) StopRecorder();
    return HelpOnRightClick(event, " Stops data transfer from sensor to PC. ");
}

int CBF_ButtonManualRecord(int, int, int event) {
    if (event == EVENT_COMMIT) RecordFrameManually();
    return HelpOnRightClick(event, " Record one frame manually \n and append to existing file. ");
}

} // namespace

void OpenRecorder() {
    Program().transactionState.poll = 0;
    HidePanel(panels.panel);
    DisplayPanel(Recp());
    // Has to come before the test below: it copies the mode control into recorder.recordMode.
    SetRecorderLayout();
    if (recorder.recordMode == RECORD_INTERVAL_MODE) CalcRecordTime();
}

void CloseRecorder() {
    // The run flag and a replay are both cancelled before the panels change places.
    shell.recorderRun = 0;
    CancelReplay();
    HidePanel(Recp());
    DisplayPanel(panels.panel);
}

void SetRecorderLayout() {
    const int mode = ReadInt(RECP_SELECTDATAREC);
    recorder.recordMode = static_cast<uint16_t>(mode);
    // An unknown mode is stored all the same, but the controls keep the visibility they had.
    if (mode != RECORD_INTERVAL_MODE && mode != RECORD_MANUAL_MODE) return;
    const bool interval = mode == RECORD_INTERVAL_MODE;
    for (int control : kIntervalModeControls)
        SetCtrlAttribute(Recp(), control, ATTR_VISIBLE, interval);
    for (int control : kManualModeControls)
        SetCtrlAttribute(Recp(), control, ATTR_VISIBLE, !interval);
}

void SelectRecordFile() {
    std::string path;
    const int chosen =
        FileSelectPopup(shell.proj_dir, "record.dat", "*.dat", "FILENAME!", VAL_OK_BUTTON, path);
    if (chosen < VAL_EXISTING_FILE_SELECTED) {
        MessagePopup("ATTENTION!", "No filename was choosen! \nRecording will not be done! ");
        return;
    }
    // Choosing an existing file means replacing it. It is removed so that BeginRecordFile starts a
    // new one; otherwise the header would be appended after the old lines. A new name skips all of
    // this.
    if (chosen == VAL_EXISTING_FILE_SELECTED) {
        if (!ConfirmPopup("ATTENTION!", "File already exist! \nDo you want to select existing file?")) return;
        MessagePopup("ATTENTION!", kFileWarning);
        std::error_code ec;
        // This overload reports through ec instead of throwing. A file that has vanished in the
        // meantime is no error, and the selection goes on.
        std::filesystem::remove(path, ec);
        if (ec) {
            ReportUnusableFile(path, ec.message());
            return;
        }
    }
    BeginRecordFile(path);
}

// Appends and does not truncate, so the header is the first line only when the file is new or
// empty. A failure is not returned but left in recorder.writeError for the caller.
void WriteRecordHeader() {
    AppendToFile(recorder.recordPath, recordfile::HeaderLine(), APPEND_OR_CREATE, recorder.writeError);
}

void StartRecord() {
    TakeRecordPathFromFileBox();
    // Declining leaves before the settings are locked, so there is nothing to undo on this way
    // out.
    if (!ConfirmPopup("ATTENTION!", "Are you sure, that you have selected the right file name?")) return;
    MessagePopup("ATTENTION!", kFileWarning);
    LockRecordSettings(true);
    RecordLoop();
    // writeError alone decides the message: a recording ended early with STOP RECORD and without a
    // write error is reported as saved too.
    if (recorder.writeError.empty())
        MessagePopup("INFO!", "File has been saved!");
    else
        ReportWriteFailure(recorder.recordPath, recorder.writeError, "Recording has been stopped.");
    // Reached after success and failure alike; the settings stay locked until the closing message
    // has been dismissed.
    LockRecordSettings(false);
}

void RecordFrameManually() {
    TakeRecordPathFromFileBox();
    if (!RecordedFrameStood()) {
        // A frame taken out of place is not written. While polling runs, its next request finds the
        // same stray bytes and reports them; otherwise this is the report.
        if (shell.recorderRun != 1) ReportTimeout();
        return;
    }
    // The point is drawn before the line is written, so a frame whose write fails is in the graph
    // but not in the count.
    PlotRecordedFrame();
    if (!WriteRecordLine()) {
        // A failed write also ends polling, whereas a frame out of place above leaves it running.
        shell.recorderRun = 0;
        ReportWriteFailure(recorder.recordPath, recorder.writeError, "Recording has been stopped.");
        return;
    }
    // Raised only after a successful write. It starts again from 0 when manual mode is selected.
    ++recorder.recordCount;
    SetCtrlVal(Recp(), RECP_DISPRECORDEDVALUES, static_cast<int>(recorder.recordCount));
}

// Only clears the flag and does not wait. The loop ends on its own, and StartRecord then still
// gives its closing message and unlocks the settings.
void StopRecorder() {
    shell.recorderRun = 0;
}

void RegisterRecorderCallbacks() {
    RegisterPanelCallback("CBF_RECP", CBF_RECP);
    RegisterCtrlCallback("CBF_ButtonOpenRecorder", CBF_ButtonOpenRecorder);
    RegisterCtrlCallback("CBF_ButtonCloseRecorder", CBF_ButtonCloseRecorder);
    RegisterCtrlCallback("CBF_EditSelectDataRec", CBF_EditSelectDataRec);
    RegisterCtrlCallback("CBF_ButtonSelRecFile", CBF_ButtonSelRecFile);
    RegisterCtrlCallback("CBF_EditInterval", CBF_EditInterval);
    RegisterCtrlCallback("CBF_EditRecVal", CBF_EditRecVal);
    RegisterCtrlCallback("CBF_ButtonStartRecord", CBF_ButtonStartRecord);
    RegisterCtrlCallback("CBF_ButtonStopRecord", CBF_ButtonStopRecord);
    RegisterCtrlCallback("CBF_ButtonStartPolling", CBF_ButtonStartPolling);
    RegisterCtrlCallback("CBF_ButtonStopPolling", CBF_ButtonStopPolling);
    RegisterCtrlCallback("CBF_ButtonManualRecord", CBF_ButtonManualRecord);
    // These two are defined with the graph, and the record tools add their own below, so one call
    // of this function covers the whole recorder.
    RegisterCtrlCallback("CBF_ButtonShowGraph", CBF_ButtonShowGraph);
    RegisterCtrlCallback("CBF_EditSignal", CBF_EditSignal);
    RegisterRecordToolCallbacks();
}
