// SPDX-License-Identifier: Apache-2.0
#include "bridge/sensorreread.h"

#include "bridge/sensorcommands.h"
#include "bridge/sensorlink.h"

#include <QPointer>

SensorReread::SensorReread(SensorLink& link, SensorCommands& commands, QObject* parent)
    : QObject(parent), link_(link), commands_(commands) {
    connect(&timer_, &QTimer::timeout, this, &SensorReread::readNow);
    if (link_.config().reread > 0) timer_.start(link_.config().reread * 1000);
}

void SensorReread::readNow() {
    // A sensor that is away, or busy with the plant's commands, is read at the next turn: a read
    // must never take a command's place in the queue.
    if (reading_ || !link_.online() || commands_.running()) return;
    reading_ = true;
    commands_.readForChanges([this, self = QPointer<SensorReread>(this)](const CommandOutcome& o) {
        if (!self) return;
        reading_ = false;
        if (!o.ok || o.changes.empty()) return;
        ChangeReport r;
        r.sensor = link_.config().name;
        r.by = "outside";
        r.what = "params changed";
        r.changes = o.changes;
        commands_.report(r);
    });
}
