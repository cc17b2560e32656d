// SPDX-License-Identifier: Apache-2.0
// The parameter file reader on arbitrary bytes: it accepts a whole set or leaves the image alone.
#include "fuzzinput.h"
#include "link/parameterfile.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::uint16_t image[parameterfile::kWords];
    std::fill(std::begin(image), std::end(image), 0xBEEF);
    const auto result = parameterfile::Load(fuzz::WriteInput(data, size, "init.dat"), image);
    if (!result.ok && std::any_of(std::begin(image), std::end(image), [](auto w) { return w != 0xBEEF; }))
        std::abort(); // a refused file changed the image
    return 0;
}
