// SPDX-License-Identifier: Apache-2.0
// The start-up path file reader on arbitrary bytes: a path shorter than its 260-byte field, or none.
#include "fuzzinput.h"
#include "scope/teach/colorarrayfile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string path;
    const auto result =
        colorarrayfile::LoadStartupPath(fuzz::WriteInput(data, size, "StartupPath.sup"), path);
    if (result.ok && (path.size() > static_cast<std::size_t>(colorarrayfile::kMaxPathLength) ||
                      path.find('\0') != std::string::npos))
        std::abort();
    return 0;
}
