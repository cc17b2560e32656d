// SPDX-License-Identifier: Apache-2.0
// The recorder: frames of the sensor written to a record file, a given number at a fixed interval
// (interval mode) or one at a time by hand while the recorder polls (manual mode). Its panel takes
// the place of the main panel while it is open; its loops run on the run flag shell.recorderRun.
#pragma once

#include "scope/recorder/recorderstate.h"

void OpenRecorder();
void CloseRecorder();
void SetRecorderLayout();
void SelectRecordFile();
void WriteRecordHeader();
void StartRecord();
void RecordFrameManually();
void StopRecorder();

// Every callback of the recorder panel and OPEN RECORDER of the main panel.
void RegisterRecorderCallbacks();
