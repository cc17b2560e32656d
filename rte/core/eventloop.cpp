// SPDX-License-Identifier: Apache-2.0
#include "rte/core/eventloop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {
QEventLoop* g_mainLoop = nullptr;
int g_quitCode = 0;
bool g_quitRequested = false;

} // namespace

int RunUserInterface() {
    // A quit asked for before the loop runs (by a callback that an event pass during start-up ran,
    // such as a window closed while GO already polled) ends it at once instead of being lost.
    if (!g_quitRequested) {
        QEventLoop loop;
        g_mainLoop = &loop;
        loop.exec();
        g_mainLoop = nullptr;
    }
    g_quitRequested = false;
    return g_quitCode;
}

void QuitUserInterface(int code) {
    g_quitCode = code;
    g_quitRequested = true;
    if (g_mainLoop) g_mainLoop->exit(code);
}

void ProcessSystemEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool WaitFor(const std::function<bool()>& done, double seconds, double sliceSeconds) {
    // One wake-up timer shared by nested waits (a callback run inside a wait may wait itself); each
    // turn re-arms it, so an outer wait is woken again after an inner one has ended.
    static QTimer* wake = [] {
        auto* t = new QTimer(QCoreApplication::instance());
        t->setSingleShot(true);
        t->setTimerType(Qt::PreciseTimer);
        return t;
    }();

    QElapsedTimer clock;
    clock.start();
    const qint64 limitNs = static_cast<qint64>(seconds * 1e9);
    const qint64 sliceMs = std::max<qint64>(1, static_cast<qint64>(sliceSeconds * 1000.0));
    for (;;) {
        ProcessSystemEvents();
        if (done()) return true;
        const qint64 leftNs = limitNs - clock.nsecsElapsed();
        if (leftNs < 0) return false;
        if (leftNs < 1'000'000) {
            // Less than a timer tick is left: sleep it off rather than overshoot by a tick.
            QThread::usleep(static_cast<unsigned long>(leftNs / 1000 + 1));
            continue;
        }
        // Blocks until an event arrives; the wake timer guarantees one within a slice.
        wake->start(static_cast<int>(std::min<qint64>(sliceMs, leftNs / 1'000'000)));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void DelayWithEvents(double seconds) {
    // Nothing but an event can end this wait early, and events wake it anyway: one slice for the
    // whole time, instead of a look every few milliseconds through a live loop's pauses.
    WaitFor([] { return false; }, seconds, seconds);
}
