// SPDX-License-Identifier: Apache-2.0
// Change detection of one sensor: its set read again every `reread` seconds through its command
// engine (so it never comes between a command's frames); a set that differs from the one the bridge
// last published was changed past the bridge (hue3ctl on another line, a keypad) and is told as made
// by "outside", and the link publishes the new set (an unchanged one is not published again).
#pragma once

#include <QObject>
#include <QTimer>

class SensorCommands;
class SensorLink;

class SensorReread : public QObject {
    Q_OBJECT
public:
    SensorReread(SensorLink& link, SensorCommands& commands, QObject* parent = nullptr);

private:
    void readNow();

    SensorLink& link_;
    SensorCommands& commands_;
    QTimer timer_;
    bool reading_ = false;
};
