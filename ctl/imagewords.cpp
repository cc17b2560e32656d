/*
 * Turns word positions of the parameter image into readable names and lists the words in which two
 * images differ. The first sixteen words have fixed names; after them come blocks of six words,
 * one block per teach row, named by the mode in the calcmode word. DiffImages settles that naming
 * once for both images, then asks WordName for a name only where the words differ.
 */
#include "ctl/imagewords.h"

namespace ctl {

namespace {

constexpr const char* kParameterNames[16] = {
    "power",   "pmode",   "average",  "evalmode", "hold",     "intlim",     "maxcolno", "outmode",
    "trigger", "exteach", "calcmode", "dynwinlo", "dynwinhi", "colorgroup", "frei15",   "frei16",
};
constexpr const char* kXyRowWords[kRowWords] = {"X", "Y", "CTO", "INT", "ITO"};
constexpr const char* kSiRowWords[kRowWords] = {"s", "i", "siTO", "M", "MTO"};
constexpr std::size_t kCalcmodeWord = 10;

} // namespace

RowNaming NamingOf(const ImageWords& image) {
    return image[kCalcmodeWord] == 1 ? RowNaming::SI : RowNaming::XY;
}

RowNaming NamingOf(const ImageWords& a, const ImageWords& b) {
    const RowNaming na = NamingOf(a);
    return na == NamingOf(b) ? na : RowNaming::Both;
}

std::string WordName(std::size_t index, RowNaming naming) {
    if (index < kFirstRowWord) return kParameterNames[index];
    if (index >= kImageWords) return "word " + std::to_string(index);
    const std::size_t row = (index - kFirstRowWord) / kImageRowWords;
    const std::size_t word = (index - kFirstRowWord) % kImageRowWords;
    const std::string rowText = "row " + std::to_string(row);
    // Must come before the name tables, which hold five entries. Word 63 lies 47 past word 16: row
    // 7, word 5, its group; word 58 is "row 7 X".
    if (word == kRowWords) return "group of " + rowText;
    switch (naming) {
    case RowNaming::XY:
        return rowText + " " + kXyRowWords[word];
    case RowNaming::SI:
        return rowText + " " + kSiRowWords[word];
    case RowNaming::Both:
        break;
    }
    return rowText + " " + kXyRowWords[word] + "/" + kSiRowWords[word];
}

std::vector<WordDifference> DiffImages(const ImageWords& a, const ImageWords& b) {
    const RowNaming naming = NamingOf(a, b);
    std::vector<WordDifference> differences;
    for (std::size_t i = 0; i < kImageWords; ++i)
        if (a[i] != b[i]) differences.push_back({i, WordName(i, naming), a[i], b[i]});
    return differences;
}

} // namespace ctl
