// SPDX-License-Identifier: Apache-2.0
// The Modbus server's requests, by function code and the exception answered (0: none). Counted on the
// server's thread and read from the bridge's, so every look goes through the lock.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

class ModbusCounters {
public:
    using Key = std::pair<std::uint8_t, std::uint8_t>; // function, exception

    void count(std::uint8_t function, std::uint8_t exception) {
        std::lock_guard lock(mutex_);
        ++requests_[{function, exception}];
    }
    std::map<Key, std::uint64_t> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    mutable std::mutex mutex_;
    std::map<Key, std::uint64_t> requests_;
};
