// SPDX-License-Identifier: Apache-2.0
#include "calib/heldframe.h"

#include "calib/answerwait.h"
#include "calib/calibframe.h"
#include "common/core/programstate.h"
#include "common/core/transport.h"
#include "link/codec.h"

namespace calib {

HeldFrame::HeldFrame(std::function<void()> show) : stream_(ProgramSession()), show_(std::move(show)) {
    // A verdict that arrives while no frame is held has nothing to act on. The connection's
    // context is stream_, a member, so the captured this is not used after the object is gone.
    QObject::connect(&stream_, &FrameStream::checked, &stream_, [this](bool sound) {
        if (!held_) return;
        if (sound)
            load();
        else
            drop();
    });
}

HeldFrame::~HeldFrame() = default;

void HeldFrame::next() {
    SendAndAwaitStreamFrame(stream_, static_cast<int>(kDataBytes), kAnswerWaitSeconds, kTcpWriteTimeoutMs);
}

CalibFrame HeldFrame::take() {
    CalibFrame frame = FrameOfData(Program().linkData.databuf);
    held_ = frame;
    // load() empties held_, so the caller gets the local copy.
    if (!stream_.unchecked()) load();
    return frame;
}

bool HeldFrame::finish() {
    // The wait comes before the test of held_, since a verdict arriving meanwhile may already have
    // loaded or dropped the frame.
    const bool stood = AwaitStreamEnd(stream_);
    if (held_) {
        if (stood)
            load();
        else
            drop();
    }
    return stood;
}

// Requires a held frame. calibFrame is set first because show_ reads it.
void HeldFrame::load() {
    calibFrame = *held_;
    held_.reset();
    show_();
}

} // namespace calib
