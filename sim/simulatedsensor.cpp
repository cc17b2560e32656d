// SPDX-License-Identifier: Apache-2.0
#include "sim/simulatedsensor.h"

#include "link/codec.h"
#include "link/sensorwords.h"
#include "sim/eepromfile.h"

#include <algorithm>
#include <cstdio>

namespace {

// Answers request frames from a RAM image, an EEPROM image and the calibration factors. The
// constructor fills the EEPROM from defaults or the file and copies it to RAM; after that,
// parameter and row orders change RAM alone until a store order copies it back. One mutex covers
// the state shared by the transports and the accessors: public instance methods take it, and the
// methods ending in Locked expect it held.
constexpr std::size_t kReceivedLogLimit = 100000; // a day of polling would otherwise grow without end

std::vector<uint8_t> Encode(const uint16_t* words, std::size_t count) {
    std::vector<uint8_t> bytes(2 * count);
    // EncodeWord takes a byte offset, hence 2 * i, while DecodeWord below counts in words.
    for (std::size_t i = 0; i < count; ++i)
        EncodeWord(bytes.data(), 2 * i, words[i]);
    return bytes;
}

// Word 0 of a frame is the sync word and word 1 the order, so payload word 0 is frame word 2.
uint16_t PayloadWord(const FrameReader::Frame& f, std::size_t i) {
    return DecodeWord(f.data(), 2 + i);
}

// Pads with spaces or cuts, so that the answer to ORDER_VERSION has the same length whatever text
// was given.
std::string PaddedVersion(std::string text) {
    text.resize(kVersionBytes, ' ');
    return text;
}

} // namespace

ImageWords SimulatedSensor::DefaultImage() {
    ImageWords image{};
    image[kPowerWord] = 500;
    image[kAverageWord] = 64;
    image[kIntlimWord] = 100;
    image[kMaxcolnoWord] = 4;
    image[kOutmodeWord] = 1;
    image[kDynwinloWord] = 1000;
    image[kDynwinhiWord] = 3000;
    // Teach each target of the default scene into its own row, with room for noise.
    const auto factors = DefaultFactors();
    const auto scene = DefaultScene();
    for (std::size_t r = 0; r < scene.targets.size(); ++r) {
        // RawSignal reads the image, so the parameter words above must be set before any row is
        // taught.
        const auto raw = SensorModel::RawSignal(scene.targets[r], image);
        std::array<uint16_t, 3> cal{};
        for (std::size_t c = 0; c < 3; ++c)
            cal[c] = static_cast<uint16_t>(raw[c] * factors[c] / 1024.0);
        const auto p = ColourCoordinates(cal, 0);
        const uint16_t row[6] = {p[0], p[1], 80, p[2], 200, static_cast<uint16_t>(r)};
        std::copy(std::begin(row), std::end(row),
                  image.begin() + static_cast<std::ptrdiff_t>(RowWordOf(r, 0)));
    }
    return image;
}

std::string SimulatedSensor::DefaultVersionText() {
    return PaddedVersion("Hue3-Voruv SIM V6.0");
}

SimulatedSensor::SimulatedSensor(std::string eepromFile, std::string versionText)
    : eepromFile_(std::move(eepromFile)),
      version_(versionText.empty() ? DefaultVersionText() : PaddedVersion(std::move(versionText))) {
    eeprom_ = DefaultImage();
    factors_ = DefaultFactors();
    if (!eepromFile_.empty()) {
        // Loaded into temporaries, so a failed load leaves the defaults whole and only
        // eepromLoadError_ tells of it.
        ImageWords image{};
        FactorWords factors{};
        if (LoadEepromFile(eepromFile_, image, factors, eepromLoadError_)) {
            eeprom_ = image;
            factors_ = factors;
        }
    }
    // RAM starts as a copy of the EEPROM, so parameters that were never stored do not survive into
    // a new object.
    ram_ = eeprom_;
}

std::vector<uint8_t> SimulatedSensor::handle(const FrameReader::Frame& frame) {
    std::lock_guard lock(mutex_);
    if (!logReceived_) return answerLocked(frame);
    ReceivedFrame r;
    r.order = DecodeWord(frame.data(), 1);
    r.bytes = frame;
    // Dropping the older half at once keeps the costly shift of the vector rare: at 100000 entries
    // the oldest 50000 go, and the new frame makes 50001.
    if (received_.size() >= kReceivedLogLimit)
        received_.erase(received_.begin(), received_.begin() + kReceivedLogLimit / 2);
    received_.push_back(r);
    return answerLocked(frame);
}

std::vector<uint8_t> SimulatedSensor::answerLocked(const FrameReader::Frame& frame) {
    const uint16_t order = DecodeWord(frame.data(), 1);
    switch (order) {
    case ORDER_PARA:
        // Overwrites just the first kParameterWords words of RAM; the EEPROM keeps its values
        // until ORDER_STORE.
        for (std::size_t i = 0; i < kParameterWords; ++i)
            ram_[i] = PayloadWord(frame, i);
        return {};
    case ORDER_ROW: {
        const uint16_t row = PayloadWord(frame, 0);
        if (row >= kTeachRows) return {}; // no such row: nothing to store
        // Payload word 0 was the row number, so the row's own words start at payload word 1.
        for (std::size_t k = 0; k < kImageRowWords; ++k)
            ram_[RowWordOf(row, k)] = PayloadWord(frame, 1 + k);
        return {};
    }
    case ORDER_READ_RAM:
        return Encode(ram_.data(), ram_.size());
    case ORDER_READ_EEPROM:
        return Encode(eeprom_.data(), eeprom_.size());
    case ORDER_DATA:
    case ORDER_RECORD: {
        // Time since construction on the steady clock, so setting the system clock cannot make the
        // scene jump.
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        // Measures with RAM, so changed parameters act on the next answer without being stored.
        const DataWords d = model_.measure(seconds, ram_, factors_);
        return Encode(d.data(), d.size());
    }
    case ORDER_STORE:
        eeprom_ = ram_;
        storeEepromLocked();
        return {};
    case ORDER_VERSION:
        return std::vector<uint8_t>(version_.begin(), version_.end());
    case ORDER_SET_CF:
        // Unlike parameters, factors are saved at once. The file gets eeprom_ beside them, not
        // ram_, so parameters not yet stored stay out of it.
        for (std::size_t c = 0; c < 3; ++c)
            factors_[c] = PayloadWord(frame, c);
        storeEepromLocked();
        return {};
    case ORDER_GET_CF:
        return Encode(factors_.data(), factors_.size());
    default:
        // An unknown order gets the same empty answer as a write order, though handle() has logged
        // it if logging is on.
        return {};
    }
}

void SimulatedSensor::storeEepromLocked() {
    if (eepromFile_.empty()) return;
    // A failed write is only printed: the sender is not told, and the new values stay in force in
    // memory.
    if (!SaveEepromFile(eepromFile_, eeprom_, factors_))
        std::fprintf(stderr, "hue3-sensor-sim: cannot write %s\n", eepromFile_.c_str());
}

ImageWords SimulatedSensor::ram() const {
    std::lock_guard lock(mutex_);
    return ram_;
}

ImageWords SimulatedSensor::eeprom() const {
    std::lock_guard lock(mutex_);
    return eeprom_;
}

FactorWords SimulatedSensor::factors() const {
    std::lock_guard lock(mutex_);
    return factors_;
}

std::string SimulatedSensor::versionText() const {
    std::lock_guard lock(mutex_);
    return version_;
}

std::string SimulatedSensor::eepromLoadError() const {
    std::lock_guard lock(mutex_);
    return eepromLoadError_;
}

void SimulatedSensor::setScene(SceneSettings scene) {
    std::lock_guard lock(mutex_);
    model_.setScene(std::move(scene));
}

std::vector<ReceivedFrame> SimulatedSensor::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void SimulatedSensor::clearReceived() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

std::vector<ReceivedFrame> SimulatedSensor::takeReceived() {
    std::vector<ReceivedFrame> taken;
    std::lock_guard lock(mutex_);
    // The swap hands over the whole log without copying frames, so handle() is held up only
    // briefly.
    taken.swap(received_);
    return taken;
}

void SimulatedSensor::setLogReceived(bool on) {
    std::lock_guard lock(mutex_);
    logReceived_ = on;
    // Turning the log off also discards what was not yet taken.
    if (!on) received_.clear();
}
