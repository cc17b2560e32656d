// SPDX-License-Identifier: Apache-2.0
// hue3ctl's sensor list, whatever it holds: taken or refused with "FILE:LINE: reason" (exit 2) or
// "FILE: reason" (exit 5); every sensor taken has a name that stays inside the output folder, no
// two the same, and a line that reads back as itself.
#include "ctl/sensorlist.h"
#include "fuzzinput.h"
#include "link/sensorline.h"

#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string file = fuzz::WriteInput(data, size, "sensors.txt");
    const ctl::SensorList list = ctl::ReadSensorList(file);
    if (list.exitCode != 0) {
        if ((list.exitCode != 2 && list.exitCode != 5) || list.error.rfind(file + ":", 0) != 0 ||
            !list.sensors.empty())
            std::abort();
        return 0;
    }
    if (!list.error.empty()) std::abort();
    std::set<std::string> names;
    for (const ctl::SensorEntry& s : list.sensors) {
        if (!ctl::NameProblem(s.name).empty() || !names.insert(s.name).second) std::abort();
        SensorLine back;
        std::string error;
        if (!ParseSensorLine(s.address.text(), back, error) || !(back == s.address)) std::abort();
    }
    return 0;
}
