// SPDX-License-Identifier: Apache-2.0
#include "rte/popups/infotext.h"

#include "rte/panels/userint.h"

namespace {

// Creates coloured text controls on a panel. The four public functions differ only in the two
// colours they pass to one shared helper, which adds the common font and calls NewCtrl.
const char* const kAppFont = "NIApp";

void ShowInfoText(int panel, const std::string& text, int left, int top, int pointSize, int textColour,
                  int backColour) {
    NewCtrl(panel, text, left, top, kAppFont, pointSize, textColour, backColour);
}

} // namespace

void ShowInfoText1(int panel, const std::string& text, int left, int top, int pointSize) {
    ShowInfoText(panel, text, left, top, pointSize, 0x808080, 0xFFFFFF);
}
void ShowInfoText2(int panel, const std::string& text, int left, int top, int pointSize) {
    ShowInfoText(panel, text, left, top, pointSize, 0x000000, 0xFFFFFF);
}
// VAL_TRANSPARENT takes the place of a background colour, so the panel shows through behind the
// white text.
void ShowInfoText3(int panel, const std::string& text, int left, int top, int pointSize) {
    ShowInfoText(panel, text, left, top, pointSize, 0xFFFFFF, VAL_TRANSPARENT);
}
// Colours are 0xRRGGBB: 0x0080FF is red 0, green 128, blue 255.
void ShowInfoText4(int panel, const std::string& text, int left, int top, int pointSize) {
    ShowInfoText(panel, text, left, top, pointSize, 0xFFFFFF, 0x0080FF);
}
