// SPDX-License-Identifier: Apache-2.0
#include "sim/simloop.h"

#include <QObject>
#include <QThread>

SimLoop::SimLoop(Where where) {
    context_ = new QObject;
    if (where == Where::CallerThread) return;
    thread_ = std::make_unique<QThread>();
    context_->moveToThread(thread_.get());
    thread_->start();
}

SimLoop::~SimLoop() {
    if (!thread_) {
        delete context_;
        return;
    }
    // Must come before quit(): once the event loop has ended, run() would wait forever.
    run([this] { delete context_; });
    thread_->quit();
    thread_->wait();
}

void SimLoop::run(const std::function<void()>& fn) {
    // A blocking call into its own thread would wait for itself forever.
    if (QThread::currentThread() == context_->thread())
        fn();
    else
        QMetaObject::invokeMethod(context_, fn, Qt::BlockingQueuedConnection);
}
