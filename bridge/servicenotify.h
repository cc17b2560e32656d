// SPDX-License-Identifier: Apache-2.0
// The bridge under systemd (Type=notify): READY=1 once it is up, STOPPING=1 when it ends, and the
// watchdog fed from the event loop, so that a loop that hangs stops the pings and gets the service
// restarted. Without NOTIFY_SOCKET (a terminal, the tests' children) every call does nothing.
#pragma once

#include <QObject>
#include <QTimer>

#include <string>

class ServiceNotify : public QObject {
    Q_OBJECT
public:
    // Starts the watchdog's pings when systemd asks for them (WATCHDOG_USEC): twice per interval.
    explicit ServiceNotify(QObject* parent = nullptr);

    // status: one line for systemctl status.
    void ready(const std::string& status);
    void stopping();

private:
    QTimer watchdog_;
};
