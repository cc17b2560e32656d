// SPDX-License-Identifier: Apache-2.0
// Sparkplug B payloads in and out: a payload of metrics (a name in births, an alias always, a
// datatype and one value) packed with protobuf-c, its sequence number added when it is sent, and the
// metrics of a command read back.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// The datatypes the bridge uses, by their numbers in Sparkplug B.
enum class SparkplugType : uint32_t { UInt16 = 6, UInt64 = 8, Boolean = 11, String = 12 };

class SparkplugPayload {
public:
    explicit SparkplugPayload(uint64_t timestampMs) : timestamp_(timestampMs) {}

    // name: null in a data message (the alias stands for it); the text is not copied.
    void addNumber(const char* name, uint64_t alias, SparkplugType type, uint64_t value);
    void addBool(const char* name, uint64_t alias, bool value);
    void addText(const char* name, uint64_t alias, std::string value);
    // No value yet (a frame field before the first frame).
    void addNull(const char* name, uint64_t alias, SparkplugType type);
    bool empty() const { return metrics_.empty(); }

    // The packed payload without its sequence number (see WithSeq).
    QByteArray pack() const;

private:
    struct Metric {
        const char* name;
        uint64_t alias;
        SparkplugType type;
        bool null = false;
        uint64_t number = 0;
        const std::string* text = nullptr;
    };
    uint64_t timestamp_;
    std::vector<Metric> metrics_;
    std::deque<std::string> texts_; // stays in place as it grows
};

// The payload with seq (field 3) appended: a reader takes fields in any order, so a message queued
// before it could be sent gets its number when it leaves.
QByteArray WithSeq(QByteArray packed, unsigned seq);

// A metric of a received command: its name or alias and its value, if it is one the bridge reads.
struct SparkplugCommandMetric {
    std::string name;
    std::optional<uint64_t> alias;
    std::optional<bool> boolean;
    std::optional<uint64_t> number; // int_value or long_value
};
// False when the bytes are no Sparkplug B payload.
bool ReadSparkplugMetrics(const QByteArray& payload, std::vector<SparkplugCommandMetric>& out);
