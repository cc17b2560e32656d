// SPDX-License-Identifier: Apache-2.0
#include "sim/sensormodel.h"

#include "link/sensorwords.h"

#include <algorithm>
#include <cmath>

namespace {

// The receiver is not white-balanced: this is what calibration corrects.
constexpr std::array<double, 3> kChannelGain = {0.90, 1.00, 0.85};
constexpr double kFullScale = 3800.0; // raw counts of a white target at full power
constexpr double kPi = 3.14159265358979323846;

// Rounds first, then holds the count to 12 bits: -3 becomes 0 and 4100 becomes 4095.
uint16_t Clamp12(double v) {
    return static_cast<uint16_t>(std::clamp(std::lround(v), 0L, 4095L));
}

// A ten-minute sine: 34 at 0 s, 37 at 150 s (36.5 rounded up), 32 at 450 s.
uint16_t Temperature(double seconds) {
    return static_cast<uint16_t>(std::lround(34.0 + 2.5 * std::sin(2.0 * kPi * seconds / 600.0)));
}

} // namespace

SceneSettings DefaultScene() {
    SceneSettings s;
    s.targets = {{0.80, 0.18, 0.12}, {0.20, 0.70, 0.25}, {0.12, 0.25, 0.80}, {0.85, 0.78, 0.15}};
    return s;
}

FactorWords DefaultFactors() {
    FactorWords f{};
    for (std::size_t c = 0; c < 3; ++c)
        f[c] = static_cast<uint16_t>(std::lround(1024.0 / kChannelGain[c]));
    return f;
}

// The calcmode decides what the three words mean, so colour rows taught in one mode do not fit the
// other. Black gives three zeros in both. In the first branch 3000, 1500, 750 gives s 7500, hue 20
// degrees as 222, and M 513.
std::array<uint16_t, 3> ColourCoordinates(const std::array<uint16_t, 3>& cal, uint16_t calcmode) {
    const double r = cal[0], g = cal[1], b = cal[2];
    const double sum = r + g + b;
    if (IsSi(calcmode)) {
        // s: saturation 0-10000, i: hue angle as 0-4000, M: brightness 0-1200.
        const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
        const double s = hi > 0.0 ? 10000.0 * (hi - lo) / hi : 0.0;
        double hue = 0.0;
        // Grey has no hue and would divide by zero; it keeps 0.
        if (hi > lo) {
            // Adding 6 before fmod keeps the angle positive when blue exceeds green: -0.5 becomes
            // 5.5, which is 330 degrees.
            if (hi == r)
                hue = 60.0 * std::fmod((g - b) / (hi - lo) + 6.0, 6.0);
            else if (hi == g)
                hue = 60.0 * ((b - r) / (hi - lo) + 2.0);
            else
                hue = 60.0 * ((r - g) / (hi - lo) + 4.0);
        }
        const double m = 1200.0 * sum / (3.0 * 4095.0);
        return {static_cast<uint16_t>(std::lround(s)),
                static_cast<uint16_t>(std::min(4000L, std::lround(hue * 4000.0 / 360.0))),
                static_cast<uint16_t>(std::min(1200L, std::lround(m)))};
    }
    // X and Y are the red and green shares of the colour, so X + Y never passes 4095.
    if (sum <= 0.0) return {0, 0, 0};
    // Rounding could break the X + Y limit: red and green equal with no blue are 2047.5 each,
    // which would round to 4096 together; floor gives 4094.
    return {static_cast<uint16_t>(std::floor(4095.0 * r / sum)),
            static_cast<uint16_t>(std::floor(4095.0 * g / sum)), Clamp12(sum / 3.0)};
}

// Returns the row nearest to p among the active rows whose circle and band both hold it, or 255
// for none. The intensity comes separately because p[2] changes meaning with the calcmode.
uint16_t EvaluateColour(const ImageWords& image, const std::array<uint16_t, 3>& p, uint16_t intensity) {
    const ImageView view(image.data());
    if (intensity < view[kIntlimWord]) return 255;
    const int active = view.activeRows();
    uint16_t best = 255;
    double bestDistance = 0.0;
    for (int r = 0; r < active; ++r) {
        const uint16_t* row = view.row(r);
        const double d = std::hypot(double(p[0]) - row[kRowX], double(p[1]) - row[kRowY]);
        const bool inCircle = d <= row[kRowCto];
        const bool inBand = std::abs(double(p[2]) - row[kRowInt]) <= row[kRowIto];
        // 255 also marks "nothing found yet", so row numbers must stay below it. The strict
        // comparison leaves a tie with the lower row.
        if (inCircle && inBand && (best == 255 || d < bestDistance)) {
            best = static_cast<uint16_t>(r);
            bestDistance = d;
        }
    }
    return best;
}

SensorModel::SensorModel(SceneSettings scene) : scene_(std::move(scene)), rng_(scene_.noiseSeed) {}

void SensorModel::setScene(SceneSettings scene) {
    // A new scene with the same seed goes on with the sequence; only another seed starts afresh.
    if (scene.noiseSeed != scene_.noiseSeed) rng_.seed(scene.noiseSeed);
    // Moved only after the seeds are compared, as the move replaces the old one.
    scene_ = std::move(scene);
}

// With four targets, firstTarget 1 and a dwell of 2 s, second 5 is turn 2 and shows target 3;
// second 7 wraps to target 0. A dwell of zero or less stays on the first target. The reference
// points into scene_, so it must not be kept across setScene.
const ColourTarget& SensorModel::targetAt(double seconds) const {
    static const ColourTarget nothing{};
    if (scene_.targets.empty()) return nothing;
    const auto turn =
        scene_.dwellSeconds <= 0.0 ? std::size_t{0} : static_cast<std::size_t>(seconds / scene_.dwellSeconds);
    return scene_.targets[(scene_.firstTarget + turn) % scene_.targets.size()];
}

std::array<double, 3> SensorModel::RawSignal(const ColourTarget& t, const ImageWords& image) {
    const double reflect[3] = {t.red, t.green, t.blue};
    // Power counts in thousandths, so larger words act as full power.
    double power = std::min<double>(image[kPowerWord], 1000.0);
    if (image[kPmodeWord] == 1) {
        // Dynamic power: steer the mean signal into the middle of the window.
        const double mean =
            (reflect[0] * kChannelGain[0] + reflect[1] * kChannelGain[1] + reflect[2] * kChannelGain[2]) *
            kFullScale / 3.0;
        const double goal = (double(image[kDynwinloWord]) + image[kDynwinhiWord]) / 2.0;
        // Replaces the image's power word: a mean of 3000 at full power and a goal of 1500 give
        // 500. A goal above the mean stops at 1000, and a black target gets full power instead of
        // a division by zero.
        power = mean > 0.0 ? std::clamp(1000.0 * goal / mean, 1.0, 1000.0) : 1000.0;
    }
    std::array<double, 3> raw{};
    for (std::size_t c = 0; c < 3; ++c)
        raw[c] = reflect[c] * kChannelGain[c] * kFullScale * power / 1000.0;
    return raw;
}

// Runs one measurement from target to encoded frame: signal, noise, calibration, coordinates, then
// colour row. It draws from rng_, so repeating a call with the same arguments can give other
// words.
DataWords SensorModel::measure(double seconds, const ImageWords& image, const FactorWords& factors) {
    const auto signal = RawSignal(targetAt(seconds), image);
    // Averaging lowers noise by its square root: 64 leaves the scene's figure, 256 halves it, and
    // 0 counts as 1.
    const double sigma = scene_.noise * std::sqrt(64.0 / std::max<double>(image[kAverageWord], 1.0));
    // A normal distribution needs a deviation above zero, hence the tiny stand-by when noise is
    // off.
    std::normal_distribution<double> noise(0.0, sigma > 0.0 ? sigma : 1e-9);

    std::array<uint16_t, 3> raw{}, cal{};
    for (std::size_t c = 0; c < 3; ++c) {
        // A channel without signal stays 0 and draws no random number, so the target shown affects
        // the later sequence.
        raw[c] = Clamp12(signal[c] > 0.0 ? signal[c] + noise(rng_) : 0.0);
        // The product needs 32 bits: 900 * 1138 / 1024 gives 1000, the fraction dropped.
        cal[c] = static_cast<uint16_t>(std::min<uint32_t>(4095, uint32_t{raw[c]} * factors[c] / 1024));
    }
    const ImageView view(image.data());
    const auto coords = ColourCoordinates(cal, image[kCalcmodeWord]);
    // Worked out with calcmode 0 whatever the image selects, so the intensity limit is compared
    // with the same quantity in each mode.
    const uint16_t intensity = ColourCoordinates(cal, 0)[2];
    const uint16_t colour = EvaluateColour(image, coords, intensity);

    DataFrame f;
    f.red = cal[0];
    f.green = cal[1];
    f.blue = cal[2];
    f.xs = coords[0];
    f.yi = coords[1];
    f.intm = coords[2];
    f.cno = colour;
    f.rawRed = raw[0];
    f.rawGreen = raw[1];
    f.rawBlue = raw[2];
    f.temp = Temperature(seconds);
    // 255 is no row, so it is passed on as the group rather than looked up.
    if (view[kColorgroupWord] == 1) f.group = colour == 255 ? 255 : view.group(colour);
    DataWords d{};
    EncodeFrame(f, d.data());
    return d;
}
