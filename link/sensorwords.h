// SPDX-License-Identifier: Apache-2.0
// The sensor's words by their meaning: the fields of a data frame with the names every program shows
// them by, the sixteen parameter words and the teach rows of the parameter image, and the rule that
// tells the calculation mode. Every program reads them here, so that a word is named in one place.
#pragma once

#include "link/codec.h"

#include <array>
#include <cstddef>
#include <cstdint>

// A data frame, decoded from its 16 words.
struct DataFrame {
    uint16_t red = 0; // calibrated
    uint16_t green = 0;
    uint16_t blue = 0;
    uint16_t xs = 0;   // X, or s in the s/i mode
    uint16_t yi = 0;   // Y, or i
    uint16_t intm = 0; // INT, or M
    uint16_t cno = 0;  // the colour number, 255 for none
    uint16_t group = 0;
    uint16_t temp = 0;
    uint16_t rawRed = 0;
    uint16_t rawGreen = 0;
    uint16_t rawBlue = 0;
    bool operator==(const DataFrame&) const = default;
};

// One field of a data frame and the names it goes by. A null name: that output leaves the field out.
struct FrameField {
    uint16_t DataFrame::*value;
    std::size_t word;      // of the 16 words of the frame
    const char* column;    // hue3ctl's text column
    const char* csvColumn; // hue3ctl's CSV column
    const char* jsonKey;   // hue3ctl's JSON
    const char* mqttKey;   // the bridge's frame JSON
    int modbusRegister;    // the bridge's register of the field; -1 for none
    bool recorded;         // a column of the recorder's files (by its CSV name)
};

// In the order the outputs list them: word 11 (group) is shown before word 10 (temperature).
inline constexpr std::array<FrameField, 12> kFrameFields = {{
    {&DataFrame::red, 0, "RED", "RED", "red", "red", 4, true},
    {&DataFrame::green, 1, "GREEN", "GREEN", "green", "green", 5, true},
    {&DataFrame::blue, 2, "BLUE", "BLUE", "blue", "blue", 6, true},
    {&DataFrame::xs, 3, "X/s", "X s", "x_s", "x", 7, true},
    {&DataFrame::yi, 4, "Y/i", "Y i", "y_i", "y", 8, true},
    {&DataFrame::intm, 5, "INT/M", "INT M", "int_m", "int", 9, true},
    {&DataFrame::cno, 6, "C-No", "C-No", "cno", "cno", 10, false},
    {&DataFrame::group, 11, "GROUP", "GROUP", "group", "group", 11, false},
    {&DataFrame::temp, 10, "TEMP", "TEMP", "temp", "temp", 12, true},
    {&DataFrame::rawRed, 7, nullptr, nullptr, nullptr, nullptr, -1, false},
    {&DataFrame::rawGreen, 8, nullptr, nullptr, nullptr, nullptr, -1, false},
    {&DataFrame::rawBlue, 9, nullptr, nullptr, nullptr, nullptr, -1, false},
}};

DataFrame DecodeFrame(const uint16_t* words);              // kDataWords
void EncodeFrame(const DataFrame& frame, uint16_t* words); // the words no field names are 0

// The sixteen parameter words, by their word in the image.
enum ParameterWordIndex : std::size_t {
    kPowerWord,
    kPmodeWord,
    kAverageWord,
    kEvalmodeWord,
    kHoldWord,
    kIntlimWord,
    kMaxcolnoWord,
    kOutmodeWord,
    kTriggerWord,
    kExteachWord,
    kCalcmodeWord,
    kDynwinloWord,
    kDynwinhiWord,
    kColorgroupWord,
    kFrei15Word,
    kFrei16Word,
    kParameterWords
};

struct ParameterWord {
    std::size_t word;
    const char* name;
    uint16_t ParameterVars::*var;
};
inline constexpr std::array<ParameterWord, kParameterWords> kParameterTable = {{
    {kPowerWord, "power", &ParameterVars::power},
    {kPmodeWord, "pmode", &ParameterVars::pmode},
    {kAverageWord, "average", &ParameterVars::average},
    {kEvalmodeWord, "evalmode", &ParameterVars::evalmode},
    {kHoldWord, "hold", &ParameterVars::hold},
    {kIntlimWord, "intlim", &ParameterVars::intlim},
    {kMaxcolnoWord, "maxcolno", &ParameterVars::maxcolno},
    {kOutmodeWord, "outmode", &ParameterVars::outmode},
    {kTriggerWord, "trigger", &ParameterVars::trigger},
    {kExteachWord, "exteach", &ParameterVars::exteach},
    {kCalcmodeWord, "calcmode", &ParameterVars::calcmode},
    {kDynwinloWord, "dynwinlo", &ParameterVars::dynwinlo},
    {kDynwinhiWord, "dynwinhi", &ParameterVars::dynwinhi},
    {kColorgroupWord, "colorgroup", &ParameterVars::colorgroup},
    {kFrei15Word, "frei15", &ParameterVars::frei15},
    {kFrei16Word, "frei16", &ParameterVars::frei16},
}};

// The calculation mode: 0 is X/Y with INT, 1 is s/i with M. Any other value is none the panel can
// select; it is read as X/Y, the mode the sensor starts in.
enum class CalcMode { XY = 0, SI = 1 };
constexpr CalcMode CalcModeOf(uint16_t calcmode) {
    return calcmode == 1 ? CalcMode::SI : CalcMode::XY;
}
constexpr bool IsSi(uint16_t calcmode) {
    return CalcModeOf(calcmode) == CalcMode::SI;
}

// The five words of a teach row, in both modes at the same place.
enum RowWordIndex : std::size_t { kRowX, kRowY, kRowCto, kRowInt, kRowIto };
inline constexpr const char* kRowWordNames[2][kRowWords] = {{"X", "Y", "CTO", "INT", "ITO"},
                                                            {"s", "i", "siTO", "M", "MTO"}};
constexpr const char* RowWordName(CalcMode mode, std::size_t k) {
    return kRowWordNames[static_cast<int>(mode)][k];
}

// Where an image word sits: a parameter word, a word of a teach row or the row's group word, or past
// the image.
struct ImageWordPlace {
    enum Kind { Parameter, RowWord, Group, Beyond } kind;
    std::size_t row = 0; // of a row word or a group word
    std::size_t k = 0;   // parameter word or word of the row
};
ImageWordPlace PlaceOf(std::size_t index);

// The parameter image (kImageWords) read by meaning.
class ImageView {
public:
    explicit ImageView(const uint16_t* image) : image_(image) {}
    uint16_t operator[](ParameterWordIndex w) const { return image_[w]; }
    CalcMode mode() const { return CalcModeOf(image_[kCalcmodeWord]); }
    const uint16_t* row(std::size_t r) const { return image_ + RowWordOf(r, 0); } // the five words
    uint16_t group(std::size_t r) const { return image_[GroupWordOf(r)]; }
    int activeRows() const; // MAXCOL-No., at most the 31 rows there are

private:
    const uint16_t* image_;
};

// The variables into the image (kImageWords), and the reverse; maxcolno is capped at 31.
void VarsToImage(const ParameterVars& vars, uint16_t* image);
void ImageToVars(const uint16_t* image, ParameterVars& vars);
