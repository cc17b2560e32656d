// SPDX-License-Identifier: Apache-2.0
// The simulated sensor's cutting of the PC's byte stream into request frames: every frame it gives
// starts with the sync word and a known order, every byte is either in a frame, dropped or still
// held (less than a frame), and a good frame after any junk is found again.
#include "link/codec.h"
#include "link/framereader.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FrameReader reader;
    std::size_t framed = 0;
    const auto take = [&](uint8_t byte) {
        if (!reader.push(byte)) return false;
        const FrameReader::Frame& f = reader.frame();
        if (DecodeWord(f.data(), 0) != linkConstants.sync || !IsKnownOrder(DecodeWord(f.data(), 1)))
            std::abort();
        framed += f.size();
        return true;
    };
    for (std::size_t i = 0; i < size; ++i)
        take(data[i]);
    const std::size_t held = size - framed - reader.droppedBytes();
    if (framed + reader.droppedBytes() > size || held >= kFrameBytes) std::abort();

    // Three good frames after whatever came: at most what was held before them is lost, so at
    // least the last two of them come through whole.
    FrameReader::Frame good{};
    EncodeWord(good.data(), 0, linkConstants.sync);
    EncodeWord(good.data(), 2, ORDER_VERSION);
    int found = 0;
    for (int k = 0; k < 3; ++k)
        for (uint8_t b : good)
            if (take(b) && std::memcmp(reader.frame().data(), good.data(), good.size()) == 0) ++found;
    if (found < 2) std::abort();
    return 0;
}
