// SPDX-License-Identifier: Apache-2.0
// Cutting the request stream from the PC into frames.
#include "link/framereader.h"
#include "requestframes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Feeds a byte stream to a single FrameReader, one byte at a time, and collects the order word of
// each frame it reports. The test builds a stream of good and damaged frames and compares the
// orders that come out.
std::vector<uint16_t> FeedAndCollectOrders(const std::vector<uint8_t>& stream) {
    FrameReader reader;
    std::vector<uint16_t> orders;
    for (uint8_t b : stream)
        if (reader.push(b)) orders.push_back(DecodeWord(reader.frame().data(), 1));
    return orders;
}

void Append(std::vector<uint8_t>& stream, const FrameReader::Frame& f) {
    stream.insert(stream.end(), f.begin(), f.end());
}

TEST(FrameReaderTest, resynchronisesAfterBadFramesAndStrayBytes) {
    std::vector<uint8_t> stream = {0xA5, 0x00, 0x13};
    Append(stream, MakeFrame(7));
    FrameReader::Frame badSync = MakeFrame(5, {500, 0, 64});
    // Spoils the second byte. The single 5 expected below must come from the intact frame appended
    // next.
    badSync[1] = 0x56;
    Append(stream, badSync);
    Append(stream, MakeFrame(5));
    Append(stream, MakeFrame(40)); // unknown order
    Append(stream, MakeFrame(19));
    EXPECT_EQ(FeedAndCollectOrders(stream), (std::vector<uint16_t>{7, 5, 19}));
}

} // namespace
