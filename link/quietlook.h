// SPDX-License-Identifier: Apache-2.0
// An answer taken at its count, without the quiet wait behind it, that is kept all the same (a
// recorder line). Junk before it may have pushed its last bytes behind the count, to come late. Its
// taker marks it as taken, lets the line be watched while it waits for something else anyway (the
// record interval, the pause between two polled frames), and keeps it only when the line stayed
// clean behind it for as long as a kept answer waits: the look costs no time of its own.
#pragma once

#include "link/sensorsession.h"

#include <QElapsedTimer>
#include <QPointer>

class QuietLook {
public:
    // The answer just taken on session.
    void mark(SensorSession& session);
    bool marked() const { return marked_; }
    // What is left of the quiet time behind the answer; 0 once it has passed.
    double secondsLeft() const;
    // No byte was dropped on the session since the mark: nothing came behind the answer, and nothing
    // landed in a later exchange ahead of its own answer. A line that went away in between can
    // deliver nothing late.
    bool clean() const;
    // clean(), and once the quiet time has passed clean the answer stands for good: what the line
    // brings later is not its rest.
    bool stood();

private:
    bool marked_ = false;
    bool stood_ = false;
    QPointer<SensorSession> session_;
    quint64 droppedAtMark_ = 0;
    QElapsedTimer since_;
};
