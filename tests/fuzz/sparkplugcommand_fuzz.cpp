// SPDX-License-Identifier: Apache-2.0
// The bridge's reader of Sparkplug B commands on any bytes from the broker: it reads them or says
// they are none, and what it reads, packed again by the bridge's own writer, reads back the same.
#include "bridge/sparkplugpayload.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<SparkplugCommandMetric> read;
    if (!ReadSparkplugMetrics(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                              read))
        return 0;
    SparkplugPayload again(1);
    std::vector<SparkplugCommandMetric> expected;
    for (const SparkplugCommandMetric& m : read) {
        if (!m.alias || m.name.find('\0') != std::string::npos) continue;
        const char* name = m.name.empty() ? nullptr : m.name.c_str();
        if (m.boolean)
            again.addBool(name, *m.alias, *m.boolean);
        else if (m.number)
            again.addNumber(name, *m.alias, SparkplugType::UInt64, *m.number);
        else
            continue;
        expected.push_back(m);
        expected.back().number = m.boolean ? std::nullopt : m.number;
    }
    std::vector<SparkplugCommandMetric> back;
    if (!ReadSparkplugMetrics(WithSeq(again.pack(), static_cast<unsigned>(size % 256)), back)) std::abort();
    if (back.size() != expected.size()) std::abort();
    for (std::size_t i = 0; i < back.size(); ++i)
        if (back[i].name != expected[i].name || back[i].alias != expected[i].alias ||
            back[i].boolean != expected[i].boolean || back[i].number != expected[i].number)
            std::abort();
    return 0;
}
