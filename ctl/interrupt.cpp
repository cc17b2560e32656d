// SPDX-License-Identifier: Apache-2.0
#include "ctl/interrupt.h"

#include <csignal>

#ifndef _WIN32
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#else
#include <QTimer>
#endif

namespace ctl {

namespace {

#ifndef _WIN32
// The handler may only write to a pipe; the loop reads the other end.
int g_pipe[2] = {-1, -1};

extern "C" void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
}
#else
volatile std::sig_atomic_t g_signalled = 0;

extern "C" void OnSignal(int) {
    g_signalled = 1;
}
#endif

} // namespace

InterruptNotifier::InterruptNotifier(QObject* parent) : QObject(parent) {
#ifndef _WIN32
    if (::pipe(g_pipe) == 0) {
        for (int fd : g_pipe)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            char buf[16];
            while (::read(g_pipe[0], buf, sizeof buf) > 0) {
            }
            emit interrupted();
        });
    }
#else
    // No pipe to wake the loop from a handler here: the flag is looked at a few times a second.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        if (g_signalled) {
            g_signalled = 0;
            emit interrupted();
        }
    });
    timer->start(100);
#endif
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}

InterruptNotifier::~InterruptNotifier() {
    // The watcher goes before the pipe it watches.
    qDeleteAll(children());
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
#ifndef _WIN32
    for (int& fd : g_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
#endif
}

} // namespace ctl
