// SPDX-License-Identifier: Apache-2.0
// The Qt classes a form names that the panels make as our own controls instead, whether a form is
// read when the program runs or turned into code by the build. Plain C++, no Qt.
#pragma once

namespace hue3 {

struct FormClassSubstitute {
    const char* formClass; // as the form names it
    const char* ourClass;  // what the panels make, derived from formClass
    const char* header;    // where ourClass is declared
};

inline constexpr FormClassSubstitute kFormClassSubstitutes[] = {
    {"QLabel", "ReadoutLabel", "rte/controls/readoutlabel.h"},
    {"QProgressBar", "LevelBar", "rte/controls/levelbar.h"},
};

} // namespace hue3
