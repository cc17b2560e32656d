#include "calib/heldframe.h"

#include "calib/caliborders.h"
#include "common/programstate.h"
#include "common/transport.h"
#include "link/codec.h"

namespace calib {

HeldFrame::HeldFrame(std::function<void()> show) : show_(std::move(show)) {
    SensorSession& session = ProgramSession();
    look_ = QObject::connect(&session, &SensorSession::lookedBeforeAnswer, &session, [this](int strayBefore) {
        if (!held_) return;
        if (strayBefore == 0)
            load();
        else
            drop();
    });
}

HeldFrame::~HeldFrame() {
    QObject::disconnect(look_);
}

CalibFrame HeldFrame::take() {
    CalibFrame frame = FrameOfData(Program().linkData.databuf);
    held_ = frame;
    if (!ProgramSession().lookBehindOwed()) load();
    return frame;
}

void HeldFrame::release(bool lineStayedClean) {
    if (!held_) return;
    if (lineStayedClean)
        load();
    else
        drop();
}

void HeldFrame::load() {
    calibFrame = *held_;
    held_.reset();
    show_();
}

} // namespace calib
