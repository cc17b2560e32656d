// SPDX-License-Identifier: Apache-2.0
// What the bridge says as a Sparkplug B edge node: the node's metrics (bdSeq, Node Control/Rebirth)
// and each sensor's as a device (its frame fields, every word of its parameter image, its state and
// version), each metric with its datatype and an alias of its own over the whole node, and the
// payloads of the births, deaths and data messages made from them.
#pragma once

#include "bridge/payloads.h"
#include "bridge/sparkplugpayload.h"
#include "link/imagewords.h"

#include <cstddef>
#include <optional>
#include <string>

inline constexpr const char* kRebirthMetric = "Node Control/Rebirth";
inline constexpr uint64_t kBdSeqAlias = 1;
inline constexpr uint64_t kRebirthAlias = 2;

// Sensor i's metrics have the aliases (i + 1) * kDeviceAliases + k.
inline constexpr uint64_t kDeviceAliases = 1000;

QByteArray NodeBirth(uint64_t ms, unsigned bdSeq);
QByteArray NodeDeath(uint64_t ms, unsigned bdSeq);

// The state, version, parameter image and (if a frame was read) the newest frame of sensor index.
QByteArray DeviceBirth(uint64_t ms, std::size_t index, const std::string& state, const std::string& version,
                       const ImageWords& image, const std::optional<FrameValues>& latest);
QByteArray DeviceDeath(uint64_t ms);
// Every frame field, by alias.
QByteArray DeviceFrame(uint64_t ms, std::size_t index, const FrameValues& v);
// The words in which after differs from before, by alias; empty when none does.
QByteArray DeviceWords(uint64_t ms, std::size_t index, const ImageWords& before, const ImageWords& after);
// What a command's metric to sensor index names: one of its parameter words (by its name in a birth
// under naming, or without a name by its alias), another of its metrics, or nothing it has.
struct DeviceMetric {
    enum Kind { Word, Other, Unknown } kind = Unknown;
    std::size_t word = 0; // in the image
};
DeviceMetric DeviceMetricOf(std::size_t index, RowNaming naming, const SparkplugCommandMetric& m);

QByteArray DeviceState(uint64_t ms, std::size_t index, const std::string& state);
