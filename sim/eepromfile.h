// SPDX-License-Identifier: Apache-2.0
// The EEPROM of the simulated sensor kept in a text file across runs: a comment line, then the 202
// image words and the three calibration factors, one decimal number a line.
#pragma once

#include "sim/sensormodel.h"

#include <string>

// False (with the reason) when the file is missing or not a complete, valid image.
bool LoadEepromFile(const std::string& path, ImageWords& image, FactorWords& factors, std::string& error);
bool SaveEepromFile(const std::string& path, const ImageWords& image, const FactorWords& factors);
