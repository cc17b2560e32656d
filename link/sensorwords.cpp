// SPDX-License-Identifier: Apache-2.0
#include "link/sensorwords.h"

#include <algorithm>

DataFrame DecodeFrame(const uint16_t* words) {
    DataFrame frame;
    for (const FrameField& f : kFrameFields)
        frame.*f.value = words[f.word];
    return frame;
}

// The table names only words 0 to 11, so without the fill words 12 to 15 would keep whatever the
// caller's buffer held.
void EncodeFrame(const DataFrame& frame, uint16_t* words) {
    std::fill(words, words + kDataWords, uint16_t{0});
    for (const FrameField& f : kFrameFields)
        words[f.word] = frame.*f.value;
}

// Parameter indexes must return first, because the subtraction below is unsigned and would wrap
// for an index before the rows. Within a row, k 0 to 4 are the row words and k 5 is the group
// word.
ImageWordPlace PlaceOf(std::size_t index) {
    if (index < kParameterWords) return {ImageWordPlace::Parameter, 0, index};
    if (index >= kImageWords) return {ImageWordPlace::Beyond, 0, 0};
    const std::size_t row = (index - kFirstRowWord) / kImageRowWords;
    const std::size_t k = (index - kFirstRowWord) % kImageRowWords;
    return {k == kRowWords ? ImageWordPlace::Group : ImageWordPlace::RowWord, row, k};
}

int ImageView::activeRows() const {
    // A stored 40 gives 31, which keeps callers from walking past the last row.
    return std::min<int>(image_[kMaxcolnoWord], kMaxColours);
}

void VarsToImage(const ParameterVars& paramVars, uint16_t* pp) {
    for (const ParameterWord& p : kParameterTable)
        pp[p.word] = paramVars.*p.var;
    for (std::size_t r = 0; r < kTeachRows; ++r) {
        for (std::size_t k = 0; k < kRowWords; ++k)
            pp[RowWordOf(r, k)] = paramVars.ctt[r][k];
        pp[GroupWordOf(r)] = paramVars.groupbuf[r];
    }
}

void ImageToVars(const uint16_t* pp, ParameterVars& paramVars) {
    for (const ParameterWord& p : kParameterTable)
        paramVars.*p.var = pp[p.word];
    for (std::size_t r = 0; r < kTeachRows; ++r) {
        for (std::size_t k = 0; k < kRowWords; ++k)
            paramVars.ctt[r][k] = pp[RowWordOf(r, k)];
        paramVars.groupbuf[r] = pp[GroupWordOf(r)];
    }
    // Capped only on this way in: VarsToImage writes maxcolno as it stands, so 40 goes out as 40
    // and comes back as 31.
    if (paramVars.maxcolno > kMaxColours) paramVars.maxcolno = kMaxColours;
}
