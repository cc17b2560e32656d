// SPDX-License-Identifier: Apache-2.0
#include "bridge/sparkplugpayload.h"

#include "sparkplug_b.pb-c.h"

using PbPayload = Hue3__Sparkplug__Payload;
using PbMetric = Hue3__Sparkplug__Payload__Metric;

// The value is held in 64 bits whatever the type; pack() picks the protobuf field by type and
// narrows a UInt16 to 32 bits there.
void SparkplugPayload::addNumber(const char* name, uint64_t alias, SparkplugType type, uint64_t value) {
    metrics_.push_back({name, alias, type, false, value});
}

void SparkplugPayload::addBool(const char* name, uint64_t alias, bool value) {
    metrics_.push_back({name, alias, SparkplugType::Boolean, false, value ? 1u : 0u});
}

// The metric points at the stored text. A deque does not move its elements when it grows at the
// end, so earlier pointers stay valid.
void SparkplugPayload::addText(const char* name, uint64_t alias, std::string value) {
    texts_.push_back(std::move(value));
    metrics_.push_back({name, alias, SparkplugType::String, false, 0, &texts_.back()});
}

void SparkplugPayload::addNull(const char* name, uint64_t alias, SparkplugType type) {
    metrics_.push_back({name, alias, type, true});
}

QByteArray SparkplugPayload::pack() const {
    // Both vectors get their full size at once, because protobuf-c wants an array of pointers and
    // these must not move while it fills. INIT marks each optional field as absent.
    std::vector<PbMetric> metrics(metrics_.size(), PbMetric HUE3__SPARKPLUG__PAYLOAD__METRIC__INIT);
    std::vector<PbMetric*> pointers(metrics_.size());
    for (std::size_t i = 0; i < metrics_.size(); ++i) {
        const Metric& m = metrics_[i];
        PbMetric& pb = metrics[i];
        pointers[i] = &pb;
        // The generated struct has a plain char*, but packing only reads it. A null name is left
        // out of the message.
        pb.name = const_cast<char*>(m.name);
        pb.has_alias = true;
        pb.alias = m.alias;
        // Also in data messages (two bytes a metric): a reader that has not seen the birth still
        // knows how to read the value.
        pb.has_datatype = true;
        pb.datatype = static_cast<uint32_t>(m.type);
        if (m.null) {
            // A null metric keeps its alias and datatype but has no value field.
            pb.has_is_null = pb.is_null = true;
            continue;
        }
        // The value is a oneof: value_case tells the packer which member of the union to write.
        switch (m.type) {
        case SparkplugType::UInt16:
            pb.value_case = HUE3__SPARKPLUG__PAYLOAD__METRIC__VALUE_INT_VALUE;
            pb.int_value = static_cast<uint32_t>(m.number);
            break;
        case SparkplugType::UInt64:
            pb.value_case = HUE3__SPARKPLUG__PAYLOAD__METRIC__VALUE_LONG_VALUE;
            pb.long_value = m.number;
            break;
        case SparkplugType::Boolean:
            pb.value_case = HUE3__SPARKPLUG__PAYLOAD__METRIC__VALUE_BOOLEAN_VALUE;
            pb.boolean_value = m.number != 0;
            break;
        case SparkplugType::String:
            pb.value_case = HUE3__SPARKPLUG__PAYLOAD__METRIC__VALUE_STRING_VALUE;
            pb.string_value = const_cast<char*>(m.text->c_str());
            break;
        }
    }
    PbPayload p = HUE3__SPARKPLUG__PAYLOAD__INIT;
    p.has_timestamp = true;
    p.timestamp = timestamp_;
    p.n_metrics = pointers.size();
    p.metrics = pointers.data();
    // The size is computed first and packing fills exactly that many bytes, so the buffer needs no
    // clearing. The payload only borrows the vectors above, which leaves nothing to free.
    QByteArray out(static_cast<qsizetype>(hue3__sparkplug__payload__get_packed_size(&p)), Qt::Uninitialized);
    hue3__sparkplug__payload__pack(&p, reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

// Appending works because a protobuf message is a plain run of fields. packed must not hold a seq
// yet.
QByteArray WithSeq(QByteArray packed, unsigned seq) {
    packed.append(char(3 << 3)); // field 3, varint
    // Seven bits a byte, lowest first, the high bit set while more follow: 5 gives 18 05 in hex,
    // tag included, and 200 gives 18 C8 01. A seq of 0 is written as well.
    for (; seq >= 0x80; seq >>= 7)
        packed.append(char((seq & 0x7f) | 0x80));
    packed.append(char(seq));
    return packed;
}

bool ReadSparkplugMetrics(const QByteArray& payload, std::vector<SparkplugCommandMetric>& out) {
    PbPayload* p = hue3__sparkplug__payload__unpack(nullptr, static_cast<size_t>(payload.size()),
                                                    reinterpret_cast<const uint8_t*>(payload.constData()));
    // Bytes that do not parse leave out as it was; a payload without metrics gives true and an
    // empty list.
    if (!p) return false;
    out.clear();
    for (std::size_t i = 0; i < p->n_metrics; ++i) {
        const PbMetric& m = *p->metrics[i];
        SparkplugCommandMetric c;
        // The name is copied, as the unpacked message is freed before returning.
        if (m.name) c.name = m.name;
        if (m.has_alias) c.alias = m.alias;
        // A value of another kind leaves both optionals empty; the metric is still listed, so the
        // caller can see and judge it.
        if (m.value_case == HUE3__SPARKPLUG__PAYLOAD__METRIC__VALUE_BOOLEAN_VALUE)
            c.boolean = m.boolean_value;
        if (m.value_case == HUE3__SPARKPLUG__PAYLOAD__METRIC__VALUE_INT_VALUE) c.number = m.int_value;
        if (m.value_case == HUE3__SPARKPLUG__PAYLOAD__METRIC__VALUE_LONG_VALUE) c.number = m.long_value;
        out.push_back(std::move(c));
    }
    hue3__sparkplug__payload__free_unpacked(p, nullptr);
    return true;
}
