// SPDX-License-Identifier: Apache-2.0
// Ctrl-C (SIGINT) and SIGTERM as an event of the event loop, so that a command that runs until it is
// stopped can end cleanly: stop its polling, print what it has, and exit.
#pragma once

#include <QObject>

namespace ctl {

class InterruptNotifier : public QObject {
    Q_OBJECT
public:
    // One at a time; the signals' default handling comes back when it goes.
    explicit InterruptNotifier(QObject* parent = nullptr);
    ~InterruptNotifier() override;

signals:
    void interrupted();
};

} // namespace ctl
