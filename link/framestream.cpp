// SPDX-License-Identifier: Apache-2.0
#include "link/framestream.h"

#include "link/sensortransactions.h"

namespace {

// Asks for an early look with each frame's request and passes the session's finding on as a
// verdict on the frame before it.
constexpr int kSerialEndQuietMs = 20;

} // namespace

FrameStream::FrameStream(SensorSession& session, QObject* parent) : QObject(parent), session_(session) {
    look_ = connect(&session_, &SensorSession::lookedBeforeAnswer, this,
                    [this](int strayBefore) { emit checked(strayBefore == 0); });
}

FrameStream::~FrameStream() {
    disconnect(look_);
}

void FrameStream::next(ExchangeRequest request, SensorSession::Done done) {
    // Set here for every frame, so that callers cannot forget the look that settles the previous
    // one.
    request.heldForNextLook = true;
    session_.exchange(request, std::move(done));
}

int FrameStream::endQuietMs() const {
    return session_.address().traits().answersAtOnce ? kKeptAnswerSettleMs : kSerialEndQuietMs;
}
