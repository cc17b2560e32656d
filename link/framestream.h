// SPDX-License-Identifier: Apache-2.0
// The frames of a back-to-back stream on one session (GO, the frames of CALCULATE). Where a line
// gives its answers at its own pace (a serial line), a frame is taken at its count without the look
// right behind it, which would keep the line idle between frames: the next frame's request looks at
// the line early instead, before its answer can begin, and only then is the frame known to be sound.
// The stream keeps that bookkeeping, so that its user only asks for the next frame and hears whether
// a frame it holds stood.
#pragma once

#include "link/sensorsession.h"

#include <QMetaObject>
#include <QObject>

class FrameStream : public QObject {
    Q_OBJECT
public:
    explicit FrameStream(SensorSession& session, QObject* parent = nullptr);
    ~FrameStream() override;
    FrameStream(const FrameStream&) = delete;
    FrameStream& operator=(const FrameStream&) = delete;

    SensorSession& session() { return session_; }

    // Runs the next frame's exchange (the request's answer is a frame of this stream).
    void next(ExchangeRequest request, SensorSession::Done done);
    // The frame just taken is not yet known to be sound: checked() follows with the next frame's
    // request, or the stream's end decides (endedClean()).
    bool unchecked() const { return session_.lookBehindOwed(); }
    // How long the line stays quiet after the last frame before that frame counts as sound: a frame
    // taken out of place on a serial line leaves its rest a few character times behind it, plus an
    // adapter's latency (16 ms); elsewhere as long as after a kept answer.
    int endQuietMs() const;
    // After endQuietMs: no byte came behind the last frame and the line is still open.
    bool endedClean() const { return session_.strayBytes() == 0 && session_.isOpen(); }

signals:
    // The frame taken unchecked before this request was checked: sound when no stray byte was in the
    // line behind it. Not sent when the look came too late to tell (the frame stays unsure).
    void checked(bool sound);

private:
    SensorSession& session_;
    QMetaObject::Connection look_;
};
