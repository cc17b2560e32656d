// SPDX-License-Identifier: Apache-2.0
// The colour array reader on arbitrary bytes: 45 colours of 24 bits, or the array left alone.
#include "fuzzinput.h"
#include "scope/teach/colorarrayfile.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    int colours[colorarrayfile::kColours];
    std::fill(std::begin(colours), std::end(colours), -7);
    const auto result = colorarrayfile::Load(fuzz::WriteInput(data, size, "ColorArray.car"), colours);
    const bool untouched = std::all_of(std::begin(colours), std::end(colours), [](int c) { return c == -7; });
    const bool allColours =
        std::all_of(std::begin(colours), std::end(colours), [](int c) { return c >= 0 && c <= 0xFFFFFF; });
    if (result.ok ? !allColours : !untouched) std::abort();
    return 0;
}
