// SPDX-License-Identifier: Apache-2.0
// The data frames of a back-to-back stream (GO, the frames of CALCULATE) on the program's session. A
// frame the stream cannot vouch for yet (a serial line at its pace) is only known to be sound once
// the next frame came, a few milliseconds later. Until then it is held here, neither loaded nor
// shown, so that a frame taken out of place never reaches the panel. Any other frame is loaded and
// shown as it is taken.
#pragma once

#include "calib/calibstate.h"
#include "link/framestream.h"

#include <QMetaObject>

#include <functional>
#include <optional>

namespace calib {

class HeldFrame {
public:
    // show runs after a frame was loaded into calibFrame.
    explicit HeldFrame(std::function<void()> show);
    ~HeldFrame();
    HeldFrame(const HeldFrame&) = delete;
    HeldFrame& operator=(const HeldFrame&) = delete;

    // Sends the order-5 frame just built with FillTxBuf and awaits the stream's next data frame;
    // outcome in bytesToRead.
    void next();
    // The frame just decoded into linkData.databuf, with its spreads; held or loaded as above. A
    // frame still held from before (the stream never vouched for it) is dropped.
    CalibFrame take();
    // The held frame is suspect: dropped.
    void drop() { held_.reset(); }
    bool holding() const { return held_.has_value(); }
    // The stream ended: the held frame is loaded and shown when it stood. True when the last frame
    // stood (the line stayed clean behind it and is still open).
    bool finish();

private:
    void load();

    FrameStream stream_;
    std::function<void()> show_;
    std::optional<CalibFrame> held_;
};

} // namespace calib
