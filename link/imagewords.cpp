// SPDX-License-Identifier: Apache-2.0
#include "link/imagewords.h"

#include "link/sensorwords.h"

// Turns word indexes of the parameter image into readable names and lists where two images differ.
// DiffImages() settles one naming from the modes of both images, then has WordName() name each
// differing word with it.
RowNaming NamingOf(const ImageWords& image) {
    return ImageView(image.data()).mode() == CalcMode::SI ? RowNaming::SI : RowNaming::XY;
}

RowNaming NamingOf(const ImageWords& a, const ImageWords& b) {
    const RowNaming na = NamingOf(a);
    // With one image in XY and the other in SI mode, neither set of names fits both, so row words
    // carry the two names.
    return na == NamingOf(b) ? na : RowNaming::Both;
}

std::string WordName(std::size_t index, RowNaming naming) {
    const ImageWordPlace place = PlaceOf(index);
    const std::string rowText = "row " + std::to_string(place.row);
    switch (place.kind) {
    case ImageWordPlace::Parameter:
        return kParameterTable[place.k].name;
    case ImageWordPlace::Beyond:
        return "word " + std::to_string(index);
    case ImageWordPlace::Group:
        return "group of " + rowText;
    case ImageWordPlace::RowWord:
        break;
    }
    // Only row words get this far; the other kinds have returned above, so naming has no effect on
    // them.
    const char* xy = RowWordName(CalcMode::XY, place.k);
    const char* si = RowWordName(CalcMode::SI, place.k);
    switch (naming) {
    case RowNaming::XY:
        return rowText + " " + xy;
    case RowNaming::SI:
        return rowText + " " + si;
    case RowNaming::Both:
        break;
    }
    return rowText + " " + xy + "/" + si;
}

std::vector<WordDifference> DiffImages(const ImageWords& a, const ImageWords& b) {
    const RowNaming naming = NamingOf(a, b);
    std::vector<WordDifference> differences;
    for (std::size_t i = 0; i < kImageWords; ++i)
        if (a[i] != b[i]) differences.push_back({i, WordName(i, naming), a[i], b[i]});
    return differences;
}
