#include "rte/eventloop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {
QEventLoop* g_mainLoop = nullptr;
int g_quitCode = 0;
bool g_quitRequested = false;

// Longest time a wait blocks in the event loop before it looks at its condition again. Socket and
// timer events wake it earlier, so an answer is seen at once; the cap only bounds how late a
// condition changed by something other than an event (none here) would be noticed.
constexpr int kWaitSliceMs = 5;
} // namespace

int InitRuntime(int& argc, char** argv) {
    if (QCoreApplication::instance()) return 0;
    auto* app = new QApplication(argc, argv);
    return app ? 0 : -1;
}

int RunUserInterface() {
    QEventLoop loop;
    g_mainLoop = &loop;
    g_quitRequested = false;
    loop.exec();
    g_mainLoop = nullptr;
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

bool WaitFor(const std::function<bool()>& done, double seconds) {
    // One wake-up timer shared by nested waits (a callback run inside a wait may wait itself).
    static QTimer* wake = [] {
        auto* t = new QTimer(QCoreApplication::instance());
        t->setInterval(kWaitSliceMs);
        return t;
    }();
    static int depth = 0;
    if (depth++ == 0) wake->start();

    QElapsedTimer clock;
    clock.start();
    const qint64 limitMs = static_cast<qint64>(seconds * 1000.0);
    bool held = false;
    for (;;) {
        ProcessSystemEvents();
        if (done()) {
            held = true;
            break;
        }
        if (clock.elapsed() > limitMs) break;
        // Blocks until an event arrives; the wake timer guarantees one within a slice.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    if (--depth == 0) wake->stop();
    return held;
}

void DelayWithEvents(double seconds) {
    WaitFor([] { return false; }, seconds);
}
