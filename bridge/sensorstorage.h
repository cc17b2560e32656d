// SPDX-License-Identifier: Apache-2.0
// Data storage of one sensor: upload keeps the sensor's set in its file (when none is stored, and
// after every deliberate change: a command, a recipe, the engineering port); download gives the
// stored set back, to RAM and EEPROM, to a sensor whose set differs at connection (a replaced or
// reset one); both does both. Each action is told through the sensor's report path as made by
// "storage".
#pragma once

#include "bridge/changereport.h"
#include "bridge/datastorage.h"
#include "link/sensorconfig.h"

#include <QObject>

class SensorCommands;
class SensorLink;

class SensorStorage : public QObject {
    Q_OBJECT
public:
    SensorStorage(SensorLink& link, SensorCommands& commands, DataStorage storage, QObject* parent = nullptr);

    // A change the report path told: a deliberate one is uploaded.
    void changeReported(const ChangeReport& report);

private:
    void onConnected();
    // Stores IMAGE as the sensor's set, unless it is stored already; WHY goes into the report.
    void upload(const ImageWords& image, const std::string& why);
    void download(const ImageWords& stored);
    bool uploads() const;
    bool downloads() const;

    SensorLink& link_;
    SensorCommands& commands_;
    DataStorage storage_;
    bool online_ = false;
};
