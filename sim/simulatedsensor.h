// SPDX-License-Identifier: Apache-2.0
// The simulated Hue3 sensor: RAM and EEPROM parameter images, calibration factors, version text and
// the measuring model, answering one request frame at a time. Thread-safe: the transports call it
// from their threads while tests look at it.
#pragma once

#include "link/framereader.h"
#include "sim/sensormodel.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

struct ReceivedFrame {
    uint16_t order = 0;
    FrameReader::Frame bytes{};
};

class SimulatedSensor {
public:
    // eepromFile empty: the EEPROM lives only as long as the object. A file that is missing or
    // unreadable starts from the default EEPROM (and is written at the first store).
    explicit SimulatedSensor(std::string eepromFile = {}, std::string versionText = {});

    // Answers one frame (sync word already checked); empty when the order has no answer.
    std::vector<uint8_t> handle(const FrameReader::Frame& frame);

    ImageWords ram() const;
    ImageWords eeprom() const;
    FactorWords factors() const;
    std::string versionText() const; // the 48 bytes sent for order 7
    std::string eepromLoadError() const;
    void setScene(SceneSettings scene);

    std::vector<ReceivedFrame> received() const;
    void clearReceived();
    // The frames received since the last call, removed from the log in the same step so that a
    // reader that keeps up (the executable's trace) misses none and the log stays short.
    std::vector<ReceivedFrame> takeReceived();
    // Off: frames are answered but not logged, for a long run that nobody reads the log of.
    void setLogReceived(bool on);

    // The parameter set a new sensor ships with: taught colours of the default scene.
    static ImageWords DefaultImage();
    static std::string DefaultVersionText();

private:
    std::vector<uint8_t> answerLocked(const FrameReader::Frame& frame);
    void storeEepromLocked();

    mutable std::mutex mutex_;
    std::string eepromFile_;
    std::string eepromLoadError_;
    std::string version_;
    ImageWords ram_{};
    ImageWords eeprom_{};
    FactorWords factors_{};
    SensorModel model_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::vector<ReceivedFrame> received_;
    bool logReceived_ = true;
};
