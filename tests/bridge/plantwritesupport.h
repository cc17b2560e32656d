// SPDX-License-Identifier: Apache-2.0
// The plant's writes through the real hue3-bridge: an in-process simulated sensor (its RAM, EEPROM
// and every frame it received in view) that can be replaced by a new one on the same port, a real
// mosquitto, and the bridge with the sections the case gives.
#pragma once

#include "bridgetestsupport.h"
#include "link/codec.h"
#include "link/parameterfile.h"
#include "link/sensorwords.h"
#include "sim/simserver.h"
#include "sim/simulatedsensor.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace hue3::bridgetest {

// IMAGE with its power and the intensity of row 0 moved by STEP: a set the sensor does not hold.
inline ImageWords ChangedImage(ImageWords image, int step) {
    image[kPowerWord] = static_cast<uint16_t>(image[kPowerWord] + step);
    image[RowWordOf(0, kRowInt)] = static_cast<uint16_t>(image[RowWordOf(0, kRowInt)] + 3 * step);
    return image;
}

inline void SaveImage(const QString& path, const ImageWords& image) {
    uint16_t words[parameterfile::kWords] = {};
    std::copy(image.begin(), image.end(), std::begin(words));
    ASSERT_TRUE(parameterfile::Save(path.toStdString(), words).ok) << path.toStdString();
}

// The set in a parameter file; all 0 when it cannot be read.
inline ImageWords LoadImage(const QString& path) {
    uint16_t words[parameterfile::kWords] = {};
    ImageWords image{};
    if (parameterfile::Load(path.toStdString(), words).ok)
        std::copy(std::begin(words), std::end(words), image.begin());
    return image;
}

// How many frames of the orders that write the sensor (parameters, rows, store) it received.
inline int WritesReceived(const SimulatedSensor& sensor) {
    int n = 0;
    for (const ReceivedFrame& f : sensor.received())
        n += f.order == ORDER_PARA || f.order == ORDER_ROW || f.order == ORDER_STORE;
    return n;
}

// A sensor on a port of its own that a test can swap for a new one (a replaced sensor) on the same
// port; its EEPROM kept in a file of the test's folder.
class SwappableSensor {
public:
    bool start(const QString& eepromFile) {
        sensor_ = std::make_unique<SimulatedSensor>(eepromFile.toStdString());
        server_ = std::make_unique<SimServer>(*sensor_);
        SimServerOptions o;
        o.tcp = true;
        o.tcpPort = static_cast<uint16_t>(port);
        std::string error;
        if (!server_->start(o, error)) return false;
        port = server_->tcpPort();
        return true;
    }
    // A new sensor on the same port, its EEPROM from EEPROMFILE (blank when there is none).
    bool replace(const QString& eepromFile) {
        server_.reset();
        return start(eepromFile);
    }
    SimulatedSensor& sensor() { return *sensor_; }
    int port = 0;

private:
    std::unique_ptr<SimulatedSensor> sensor_;
    std::unique_ptr<SimServer> server_;
};

// The events of TOPIC whose "by" is BY.
inline std::vector<QJsonObject> EventsBy(Subscriber& sub, const std::string& topic, const QString& by) {
    std::vector<QJsonObject> out;
    for (const Message& m : sub.messages(topic))
        if (m.json()["by"].toString() == by) out.push_back(m.json());
    return out;
}

} // namespace hue3::bridgetest
