// SPDX-License-Identifier: Apache-2.0
// The recorder's two loops, on order 19: the record loop of interval mode, which writes one line per
// interval, and the polling of manual mode, which only shows the frames.
#pragma once

#include <cstdint>

void RecordLoop();
void PollRecorderData();
// Serves events until the record interval has passed since its start or the run flag is cleared;
// it blocks in the event loop meanwhile and keeps the time left shown.
void WaitRecordInterval();
// Appends the line of the current frame to the record file; false when it could not be written
// (the reason in recorder.writeError).
bool WriteRecordLine();
void ShowRecorderData();
// The four record-time displays: the time the whole recording takes.
void ShowRecordTime(std::uint64_t seconds);
// The countdown of a running recording, in a display of its own; empty while none runs.
void ShowTimeLeft(std::uint64_t seconds);
void ClearTimeLeft();
// The frame the recorder took last stood: the line stayed clean behind it for the quiet time of a
// kept answer, what is left of that time waited out here (serving events). True also for values no
// recorder exchange took (start-up's zeros).
bool RecordedFrameStood();
// The interval and the number of frames from the panel, and the time the recording takes.
void CalcRecordTime();
