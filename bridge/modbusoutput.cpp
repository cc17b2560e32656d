#include "bridge/modbusoutput.h"

#include <algorithm>

ModbusOutput::ModbusOutput(const ModbusConfig& config,
                           const std::vector<std::unique_ptr<BridgeSensor>>& sensors)
    : sensors_(sensors),
      server_(config, [this](int unit, uint16_t* block) { return fillRegisters(unit, block); }) {}

bool ModbusOutput::fillRegisters(int unit, uint16_t* block) const {
    for (const auto& s : sensors_) {
        const SensorLink& l = *s->link;
        if (l.config().unit != unit) continue;
        const std::string& state = l.state();
        block[0] = state == "online" ? 1 : state == "no answer" ? 2 : state == "closed" ? 3 : 0;
        block[1] = s->latest ? static_cast<uint16_t>(std::min<qint64>(s->sinceFrame.elapsed() / 1000, 65535))
                             : 65535;
        block[2] = static_cast<uint16_t>(s->seq >> 16);
        block[3] = static_cast<uint16_t>(s->seq);
        if (s->latest) FrameRegisters(*s->latest, block);
        block[13] = l.si() ? 1 : 0;
        return true;
    }
    return false;
}
