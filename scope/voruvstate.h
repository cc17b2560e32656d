// SPDX-License-Identifier: Apache-2.0
// State of the operator program beyond the link: panel handles, the last data frame, the chart
// histories, paths and look-up tables.
#pragma once

#include "scope/live/framelogic.h"

#include <cstdint>
#include <string>

// OUTMODE value that puts the detected row out as a binary number (up to 31 colours and groups).
constexpr uint16_t kOutmodeBinary = 1;

struct PanelHandles {
    int panel = 0; // main panel
    int recp = 0;
    int srcp = 0;
    int graphp = 0;
    int teachp = 0;
    int interfacepanel = 0;
    int pgroup = 0;
};

// The last data frame as shown; written only by CopyDatatoVars (X and Y also by teaching).
struct FrameVars {
    uint16_t dataR = 0, dataG = 0, dataB = 0;
    uint16_t dataX = 0, dataY = 0, dataINT = 0;
    uint16_t dataCOL = 0, dataTEMP = 0, dataGROUP = 0;
    int dataRGB = 0;
};

// 100 points of three traces each, oldest first; never cleared.
struct ChartHistories {
    double rgbhist[framelogic::kHistoryValues] = {};
    double inthist[framelogic::kHistoryValues] = {};
};

struct ShellState {
    std::string proj_dir;
    std::string ipComboBoxFileName;
    std::string startupPathFileName;
    uint16_t recorderRun = 0; // run flag of the recorder's loop
    uint16_t source = 0;      // SOURCE: 0 colour plane, 1 R,G,B chart, 2 INT chart
    // The border line X + Y = 4095 of the colour plane, as two ramps.
    uint16_t rampUp[4096] = {};
    uint16_t rampDown[4096] = {};
};

extern PanelHandles panels;
extern FrameVars frameVars;
extern ChartHistories charts;
extern ShellState shell;
