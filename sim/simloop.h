// SPDX-License-Identifier: Apache-2.0
// The one thread and event loop that serve simulated sensors: every TCP port and pseudo-terminal of
// any number of sensors is served from it, so many sensors cost one thread, not one each.
#pragma once

#include <functional>
#include <memory>

class QObject;
class QThread;

class SimLoop {
public:
    enum class Where {
        OwnThread,   // a thread of its own: tests block their thread while the sensor answers
        CallerThread // the caller's event loop (the executable's main thread)
    };
    explicit SimLoop(Where where = Where::OwnThread);
    ~SimLoop();
    SimLoop(const SimLoop&) = delete;
    SimLoop& operator=(const SimLoop&) = delete;

    // Runs fn in the loop's thread and returns when it is done.
    void run(const std::function<void()>& fn);

private:
    std::unique_ptr<QThread> thread_; // empty for CallerThread
    QObject* context_ = nullptr;      // lives in the loop's thread; fn runs through it
};
