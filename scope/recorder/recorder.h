// The recorder: frames of the sensor written to a record file, a given number at a fixed interval
// (interval mode) or one at a time by hand while the recorder polls (manual mode). Its panel takes
// the place of the main panel while it is open; its loops run on the run flag shell.recorderRun.
#pragma once

#include <cstdint>
#include <string>

enum : std::uint16_t { RECORD_INTERVAL_MODE = 0, RECORD_MANUAL_MODE = 1 };

struct RecorderState {
    std::uint16_t recordCount = 0;    // lines since the record loop started or manual mode was chosen
    std::uint16_t recordInterval = 0; // seconds between recorded frames
    std::uint16_t recordNumber = 0;   // frames the record loop writes
    std::uint16_t recordMode = RECORD_INTERVAL_MODE;
    std::string recordPath; // the file the lines go to
    std::string writeError; // why the last write failed; empty while every write succeeded
};

extern RecorderState recorder;

void OpenRecorder();
void CloseRecorder();
void SetRecorderLayout();
void CalcRecordTime();
void SelectRecordFile();
void WriteRecordHeader();
void StartRecord();
void RecordFrameManually();
void StopRecorder();

// Every callback of the recorder panel and OPEN RECORDER of the main panel.
void RegisterRecorderCallbacks();
