// SPDX-License-Identifier: Apache-2.0
// The time a recording takes, as the recorder panel shows it: days, hours, minutes and seconds.
#pragma once

#include <cstdint>

struct RecordTime {
    std::uint64_t days = 0;
    unsigned hours = 0, minutes = 0, seconds = 0;
};

// interval x number can exceed 32 bits (65535 x 65535 s): the product is taken in 64 bits.
constexpr RecordTime SplitRecordTime(std::uint64_t totalSeconds) {
    RecordTime t;
    t.days = totalSeconds / 86400;
    std::uint64_t rest = totalSeconds - t.days * 86400;
    t.hours = static_cast<unsigned>(rest / 3600);
    rest -= t.hours * 3600ull;
    t.minutes = static_cast<unsigned>(rest / 60);
    t.seconds = static_cast<unsigned>(rest - t.minutes * 60ull);
    return t;
}

constexpr std::uint64_t RecordSeconds(std::uint16_t interval, std::uint16_t number) {
    return static_cast<std::uint64_t>(interval) * number;
}
