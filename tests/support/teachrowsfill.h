// SPDX-License-Identifier: Apache-2.0
// Teach rows for the arithmetic's tests: the rows given, every other word at the reset value 1.
#pragma once

#include "link/codec.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>

namespace hue3::test {

struct Row {
    uint16_t x, y, cto, intensity, ito;
};

// Rows 0.. from the list; every other row at the reset value 1.
inline void Fill(uint16_t (&ctt)[kTeachRows][kRowWords], std::initializer_list<Row> rows) {
    for (auto& r : ctt)
        for (auto& w : r)
            w = 1;
    int i = 0;
    for (const Row& r : rows) {
        const uint16_t words[] = {r.x, r.y, r.cto, r.intensity, r.ito};
        std::copy(std::begin(words), std::end(words), ctt[i++]);
    }
}

} // namespace hue3::test
