// SPDX-License-Identifier: Apache-2.0
// Parameter files for hue3ctl: the operator program's own reader and writer, with "-" for standard
// input and output.
#pragma once

#include "link/sensortransactions.h"

#include <string>

namespace ctl {

// Reads the image; false with the operator program's message for the file ("parameter file PATH:
// Line 7 does not hold a number from 0 to 65535."). Standard input is read once and kept.
bool LoadImageFile(const std::string& path, ImageWords& image, std::string& error);

// Writes the image as the operator program's SEND to FILE does (replacing the file as a whole), or
// to standard output for "-"; false with what went wrong.
bool SaveImageFile(const std::string& path, const ImageWords& image, std::string& error);

} // namespace ctl
