// SPDX-License-Identifier: Apache-2.0
// State of the calibration tool: its two panels, its paths, the last data frame with its two spreads,
// and the inputs and means of the factor calculation.
#pragma once

#include <cstdint>
#include <string>

namespace calib {

struct CalibPanels {
    int panel = 0; // the calibration panel
    int interfacepanel = 0;
};

struct CalibShell {
    std::string proj_dir;
    std::string ipComboBoxFileName;
    bool closing = false; // the calibration panel was closed: the program ends after the running sequence
};

// The fields of the last data frame the tool uses; temperature and group are not copied.
struct CalibFrame {
    uint16_t dataR = 0; // calibrated
    uint16_t dataG = 0;
    uint16_t dataB = 0;
    uint16_t dataX = 0;
    uint16_t dataY = 0;
    uint16_t dataINT = 0;
    uint16_t dataCOL = 0;
    uint16_t dataRawR = 0;
    uint16_t dataRawG = 0;
    uint16_t dataRawB = 0;
    uint16_t deltaraw = 0;   // largest minus smallest raw value
    uint16_t deltacalib = 0; // largest minus smallest calibrated value
};

struct CalibCalc {
    uint16_t setvalue = 0;
    uint16_t maxdelta = 0;
    uint16_t meanR = 0;
    uint16_t meanG = 0;
    uint16_t meanB = 0;
    uint16_t meanD = 0;
};

extern CalibPanels calibPanels;
extern CalibShell calibShell;
extern CalibFrame calibFrame;
extern CalibCalc calibCalc;

} // namespace calib
