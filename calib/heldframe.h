// A data frame of a back-to-back stream (GO, the frames of CALCULATE) that the session took at its
// count without looking right behind it (a serial line at its pace): it is only known to be sound
// once the next request's early look finds the line clean behind it, a few milliseconds later. Until
// then it is held here, neither loaded nor shown, so that a frame taken out of place never reaches
// the panel. Any other frame is loaded and shown as it is taken.
#pragma once

#include "calib/calibstate.h"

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

    // The frame just decoded into linkData.databuf, with its spreads; held or loaded as above. A
    // frame still held from before (its look never came) is dropped.
    CalibFrame take();
    // The held frame is suspect: dropped.
    void drop() { held_.reset(); }
    bool holding() const { return held_.has_value(); }
    // The stream ended: the held frame is loaded and shown when the line stayed clean behind it.
    void release(bool lineStayedClean);

private:
    void load();

    std::function<void()> show_;
    std::optional<CalibFrame> held_;
    QMetaObject::Connection look_;
};

} // namespace calib
