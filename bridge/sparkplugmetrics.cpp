// SPDX-License-Identifier: Apache-2.0
#include "bridge/sparkplugmetrics.h"

#include "link/sensorwords.h"

#include <vector>

namespace {

// A device's metrics in alias order: the frame fields the frame JSON names, the image words, then
// the state and the version.
constexpr std::size_t kFrameMetrics = [] {
    // Counted at compile time from the table, so the offsets below follow when a field gains or
    // loses its mqttKey. A field without a key takes no alias.
    std::size_t n = 0;
    for (const FrameField& f : kFrameFields)
        n += f.mqttKey != nullptr;
    return n;
}();
// The words begin where the frame fields end: with 10 frame metrics and 100 words they would take
// 10 to 109, the state 110 and the version 111.
constexpr std::size_t kStateMetric = kFrameMetrics + kImageWords;
constexpr std::size_t kVersionMetric = kStateMetric + 1;
// A sensor's last metric has to stay inside its own block, or its alias would be the first ones of
// the next sensor.
static_assert(kVersionMetric < kDeviceAliases);

// Metric 5 of sensor 0 is 1005 and of sensor 2 is 3005. The + 1 keeps the first block free for the
// node's own aliases.
uint64_t Alias(std::size_t index, std::size_t metric) {
    return (index + 1) * kDeviceAliases + metric;
}

// k advances only for fields with a key. Births and data both number the fields through this loop,
// so a field keeps the same alias in each.
template <typename Each> void ForFrameFields(Each each) {
    std::size_t k = 0;
    for (const FrameField& f : kFrameFields)
        if (f.mqttKey) each(k++, f);
}

} // namespace

QByteArray NodeBirth(uint64_t ms, unsigned bdSeq) {
    SparkplugPayload p(ms);
    p.addNumber("bdSeq", kBdSeqAlias, SparkplugType::UInt64, bdSeq);
    p.addBool(kRebirthMetric, kRebirthAlias, false);
    return p.pack();
}

QByteArray NodeDeath(uint64_t ms, unsigned bdSeq) {
    // By name: a host matches it to the birth before it knows any alias.
    SparkplugPayload p(ms);
    p.addNumber("bdSeq", kBdSeqAlias, SparkplugType::UInt64, bdSeq);
    return p.pack();
}

QByteArray DeviceBirth(uint64_t ms, std::size_t index, const std::string& state, const std::string& version,
                       const ImageWords& image, const std::optional<FrameValues>& latest) {
    // The names stay in place until the payload is packed.
    std::vector<std::string> names;
    names.reserve(kVersionMetric + 1);
    ForFrameFields(
        [&](std::size_t, const FrameField& f) { names.push_back(std::string("Frame/") + f.mqttKey); });
    const RowNaming naming = NamingOf(image);
    for (std::size_t w = 0; w < kImageWords; ++w)
        names.push_back("Parameters/" + WordName(w, naming));
    SparkplugPayload p(ms);
    // c_str() is taken only now, after the last push_back: a vector that grows may move its
    // strings and leave such pointers dangling. A field without a frame goes out as null, which
    // still tells the host its name, alias and datatype.
    ForFrameFields([&](std::size_t k, const FrameField& f) {
        if (latest)
            p.addNumber(names[k].c_str(), Alias(index, k), SparkplugType::UInt16, (*latest).*f.value);
        else
            p.addNull(names[k].c_str(), Alias(index, k), SparkplugType::UInt16);
    });
    for (std::size_t w = 0; w < kImageWords; ++w)
        p.addNumber(names[kFrameMetrics + w].c_str(), Alias(index, kFrameMetrics + w), SparkplugType::UInt16,
                    image[w]);
    p.addText("State", Alias(index, kStateMetric), state);
    p.addText("Version", Alias(index, kVersionMetric), version);
    return p.pack();
}

QByteArray DeviceDeath(uint64_t ms) {
    return SparkplugPayload(ms).pack();
}

QByteArray DeviceFrame(uint64_t ms, std::size_t index, const FrameValues& v) {
    SparkplugPayload p(ms);
    ForFrameFields([&](std::size_t k, const FrameField& f) {
        p.addNumber(nullptr, Alias(index, k), SparkplugType::UInt16, v.*f.value);
    });
    return p.pack();
}

// The empty array stands for "nothing to send"; a packed payload would hold at least the
// timestamp.
QByteArray DeviceWords(uint64_t ms, std::size_t index, const ImageWords& before, const ImageWords& after) {
    SparkplugPayload p(ms);
    for (std::size_t w = 0; w < kImageWords; ++w)
        if (before[w] != after[w])
            p.addNumber(nullptr, Alias(index, kFrameMetrics + w), SparkplugType::UInt16, after[w]);
    return p.empty() ? QByteArray() : p.pack();
}

QByteArray DeviceState(uint64_t ms, std::size_t index, const std::string& state) {
    SparkplugPayload p(ms);
    p.addText(nullptr, Alias(index, kStateMetric), state);
    return p.pack();
}

DeviceMetric DeviceMetricOf(std::size_t index, RowNaming naming, const SparkplugCommandMetric& m) {
    if (m.name.empty()) {
        // An alias of the node or of another sensor is Unknown here. For index 1 the range starts
        // at 2000, so 2003 gives k = 3.
        if (!m.alias || *m.alias < Alias(index, 0) || *m.alias > Alias(index, kVersionMetric)) return {};
        const std::size_t k = *m.alias - Alias(index, 0);
        if (k < kFrameMetrics || k >= kStateMetric) return {DeviceMetric::Other};
        return {DeviceMetric::Word, k - kFrameMetrics};
    }
    static const std::string kWords = "Parameters/";
    // A name takes precedence over an alias sent with it. The words' names depend on naming, so
    // they are built and compared one by one; a Parameters/ name that fits no word ends as
    // Unknown.
    if (m.name.starts_with(kWords))
        for (std::size_t w = 0; w < kImageWords; ++w)
            if (m.name.compare(kWords.size(), std::string::npos, WordName(w, naming)) == 0)
                return {DeviceMetric::Word, w};
    bool other = m.name == "State" || m.name == "Version";
    ForFrameFields([&](std::size_t, const FrameField& f) {
        other = other || m.name == std::string("Frame/") + f.mqttKey;
    });
    return {other ? DeviceMetric::Other : DeviceMetric::Unknown};
}
