#include "bridge/modbusregisters.h"

#include <algorithm>

void ModbusRegisterTable::define(int unit) {
    std::lock_guard lock(mutex_);
    units_.at(static_cast<std::size_t>(unit)).defined = true;
}

void ModbusRegisterTable::set(int unit, const uint16_t* block, std::optional<QElapsedTimer> sinceFrame) {
    std::lock_guard lock(mutex_);
    Unit& u = units_.at(static_cast<std::size_t>(unit));
    std::copy_n(block, kModbusRegisters, u.block.begin());
    u.sinceFrame = sinceFrame;
}

bool ModbusRegisterTable::fill(int unit, uint16_t* block) const {
    if (unit < 0 || unit >= static_cast<int>(units_.size())) return false;
    std::lock_guard lock(mutex_);
    const Unit& u = units_[static_cast<std::size_t>(unit)];
    if (!u.defined) return false;
    std::copy(u.block.begin(), u.block.end(), block);
    block[kSeconds] =
        u.sinceFrame ? static_cast<uint16_t>(std::min<qint64>(u.sinceFrame->elapsed() / 1000, 65535)) : 65535;
    return true;
}
