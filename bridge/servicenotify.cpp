// SPDX-License-Identifier: Apache-2.0
#include "bridge/servicenotify.h"

#include <systemd/sd-daemon.h>

#include <algorithm>
#include <chrono>

ServiceNotify::ServiceNotify(QObject* parent) : QObject(parent) {
    uint64_t usec = 0;
    // The variables stay set (0): the bridge starts no child that could take them for its own.
    if (sd_watchdog_enabled(0, &usec) <= 0 || usec == 0) return;
    // Half the interval, as systemd advises: one late ping does not yet count as a hang.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::microseconds(usec) / 2);
    watchdog_.setInterval(std::max<std::chrono::milliseconds::rep>(ms.count(), 1));
    connect(&watchdog_, &QTimer::timeout, this, [] { sd_notify(0, "WATCHDOG=1"); });
    watchdog_.start();
}

void ServiceNotify::ready(const std::string& status) {
    sd_notify(0, ("READY=1\nSTATUS=" + status).c_str());
}

void ServiceNotify::stopping() {
    // The pings go on: the queues' last frames may still take a while to reach the broker.
    sd_notify(0, "STOPPING=1");
}
