// SPDX-License-Identifier: Apache-2.0
// What the recorder is doing: its mode, its counts and the file its lines go to. Its panel, its
// loops and its tests share it.
#pragma once

#include "link/quietlook.h"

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
    // The last frame the recorder took, taken at its count: watched behind it until it is written.
    QuietLook frameLook;
};

extern RecorderState recorder;
