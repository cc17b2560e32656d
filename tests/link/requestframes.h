// SPDX-License-Identifier: Apache-2.0
// Request frames as the PC sends them, built word by word for the tests of their readers.
#pragma once

#include "link/codec.h"
#include "link/framereader.h"

#include <initializer_list>

inline FrameReader::Frame MakeFrame(uint16_t order, std::initializer_list<uint16_t> payload = {}) {
    FrameReader::Frame f{};
    EncodeWord(f.data(), 0, linkConstants.sync);
    EncodeWord(f.data(), 2, order);
    std::size_t i = 0;
    for (uint16_t w : payload)
        EncodeWord(f.data(), 4 + 2 * i++, w);
    return f;
}
