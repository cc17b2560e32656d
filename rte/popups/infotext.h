// SPDX-License-Identifier: Apache-2.0
// Text controls of a program's branding area: the title and the maker's contact lines, in the
// application font, differing only in their colours.
#pragma once

#include <string>

void ShowInfoText1(int panel, const std::string& text, int left, int top, int pointSize); // grey on white
void ShowInfoText2(int panel, const std::string& text, int left, int top, int pointSize); // black on white
void ShowInfoText3(int panel, const std::string& text, int left, int top,
                   int pointSize); // white, no background
void ShowInfoText4(int panel, const std::string& text, int left, int top, int pointSize); // white on blue
