// SPDX-License-Identifier: Apache-2.0
// The simulated sensor's EEPROM file, whatever it holds: refused with its name, or taken whole, and
// what is taken is written back and read again as the same words.
#include "fuzzinput.h"
#include "sim/eepromfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string file = fuzz::WriteInput(data, size, "sim.eeprom");
    ImageWords image{};
    FactorWords factors{};
    std::string error;
    if (!LoadEepromFile(file, image, factors, error)) {
        if (error.find(file) == std::string::npos) std::abort();
        return 0;
    }
    const std::string again = fuzz::WorkDir() + "/again.eeprom";
    if (!SaveEepromFile(again, image, factors)) std::abort();
    ImageWords image2{};
    FactorWords factors2{};
    if (!LoadEepromFile(again, image2, factors2, error) || image2 != image || factors2 != factors)
        std::abort();
    return 0;
}
