// SPDX-License-Identifier: Apache-2.0
// How the simulated sensor measures: a scene of coloured targets seen in turn, the receiver's raw
// red, green and blue, the calibrated values, the colour coordinates and the colour evaluation
// against the active teach rows. Plain C++, deterministic apart from the noise.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

// Diffuse reflectance of a target per channel, 0 to 1.
struct ColourTarget {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
};

struct SceneSettings {
    std::vector<ColourTarget> targets;
    double dwellSeconds = 3.0;   // time on each target; 0 or less stays on the first
    double noise = 6.0;          // raw counts of noise at an averaging of 64
    std::size_t firstTarget = 0; // where in targets the turn starts (taken round)
    uint32_t noiseSeed = 1234;
};

SceneSettings DefaultScene();

using ImageWords = std::array<uint16_t, 202>;
using DataWords = std::array<uint16_t, 16>;
using FactorWords = std::array<uint16_t, 3>;

// The factors that balance this receiver on a white target.
FactorWords DefaultFactors();

// Colour coordinates of calibrated red, green and blue: X, Y, INT (calcmode 0) or s, i, M (1).
std::array<uint16_t, 3> ColourCoordinates(const std::array<uint16_t, 3>& calibrated, uint16_t calcmode);

// Row 0-30 whose tolerance circle and intensity band hold the point (the nearest when several do),
// or 255 when none does or the intensity is below intlim.
uint16_t EvaluateColour(const ImageWords& image, const std::array<uint16_t, 3>& coordinates,
                        uint16_t intensity);

class SensorModel {
public:
    explicit SensorModel(SceneSettings scene = DefaultScene());
    void setScene(SceneSettings scene);

    // One data frame at the given time (seconds since the sensor started) with the parameters of
    // image and the factors.
    DataWords measure(double seconds, const ImageWords& image, const FactorWords& factors);

    // The noise-free raw signal of a target under the parameters of image.
    static std::array<double, 3> RawSignal(const ColourTarget& target, const ImageWords& image);

private:
    const ColourTarget& targetAt(double seconds) const;
    SceneSettings scene_;
    std::mt19937 rng_;
};
