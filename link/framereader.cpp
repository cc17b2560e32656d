// SPDX-License-Identifier: Apache-2.0
#include "link/framereader.h"

#include "link/codec.h"

#include <algorithm>

// Collects bytes in frame_ and, whenever they cannot begin a frame, shifts them down until they
// can.
bool IsKnownOrder(uint16_t order) {
    return (order >= ORDER_PARA && order <= ORDER_GET_CF) || order == ORDER_RECORD;
}

bool FrameReader::startsFrame() const {
    // Checks as many of the first four bytes as have arrived.
    if (have_ >= 1 && frame_[0] != 0x00) return false;
    if (have_ >= 2 && frame_[1] != linkConstants.sync) return false;
    if (have_ >= 3 && frame_[2] != 0x00) return false;
    if (have_ >= 4 && !IsKnownOrder(frame_[3])) return false;
    return true;
}

bool FrameReader::push(uint8_t byte) {
    frame_[have_++] = byte;
    // After 00 00 the second byte is not the sync, so one shift leaves a single 00, which may
    // still start a frame.
    while (have_ > 0 && !startsFrame()) {
        std::copy(frame_.begin() + 1, frame_.begin() + static_cast<std::ptrdiff_t>(have_), frame_.begin());
        --have_;
        ++dropped_;
    }
    if (have_ < frame_.size()) return false;
    // Only the count restarts; frame() stays whole until the next push.
    have_ = 0;
    return true;
}
