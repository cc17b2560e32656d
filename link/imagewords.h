// SPDX-License-Identifier: Apache-2.0
// The words of the parameter image by their meaning, and the words in which two images differ.
#pragma once

#include "link/sensortransactions.h"

#include <string>
#include <vector>

// How the five words of a teach row are named: X, Y, CTO, INT, ITO; s, i, siTO, M, MTO in the s/i
// calculation mode; both ("X/s") when two images compared are in different modes.
enum class RowNaming { XY, SI, Both };

RowNaming NamingOf(const ImageWords& image); // by the image's calcmode word
RowNaming NamingOf(const ImageWords& a, const ImageWords& b);

// "power", ..., "frei16", "row 7 CTO", "group of row 7" (rows counted 0 to 30, as No.: and C-No.).
std::string WordName(std::size_t index, RowNaming naming = RowNaming::XY);

struct WordDifference {
    std::size_t index;
    std::string name;
    uint16_t a;
    uint16_t b;
};
// Every word where the two differ, in image order.
std::vector<WordDifference> DiffImages(const ImageWords& a, const ImageWords& b);
