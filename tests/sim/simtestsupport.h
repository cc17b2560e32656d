// Building request frames for the simulated sensor in tests.
#pragma once

#include "link/codec.h"
#include "sim/framereader.h"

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

inline uint16_t AnswerWord(const std::vector<uint8_t>& answer, std::size_t i) {
    return DecodeWord(answer.data(), i);
}
