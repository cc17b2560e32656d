// SPDX-License-Identifier: Apache-2.0
// Cuts the byte stream from the PC into 36-byte request frames. A frame must start with the sync
// word and a known order; anything else is dropped a byte at a time until a frame start is found
// again, so one bad frame or stray byte does not shift every frame after it. (A payload that itself
// looks like a frame start can still be taken for one; the next good frame start sets it right.)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class FrameReader {
public:
    using Frame = std::array<uint8_t, 36>;

    // Takes one byte; true when it completed a frame (then frame() holds it).
    bool push(uint8_t byte);
    const Frame& frame() const { return frame_; }
    std::size_t droppedBytes() const { return dropped_; }

private:
    bool startsFrame() const;
    Frame frame_{};
    std::size_t have_ = 0;
    std::size_t dropped_ = 0;
};

bool IsKnownOrder(uint16_t order);
