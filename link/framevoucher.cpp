// SPDX-License-Identifier: Apache-2.0
#include "link/framevoucher.h"

// For each exchange, next() has to judge the earlier frame before hold() stores a new one: hold()
// overwrites without counting a drop, and next() empties the slot.
std::optional<DataWords> FrameVoucher::next(const ExchangeResult& r) {
    std::optional<DataWords> sound;
    if (!held_) return sound;
    if (r.ok() && r.strayBefore == 0 && session_.droppedBytes() == droppedBytesAtHold_)
        sound = held_;
    else
        ++dropped_;
    held_.reset();
    return sound;
}

void FrameVoucher::hold(const DataWords& words) {
    held_ = words;
    droppedBytesAtHold_ = session_.droppedBytes();
}

void FrameVoucher::drop() {
    if (held_) ++dropped_;
    held_.reset();
}
