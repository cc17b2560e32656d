// SPDX-License-Identifier: Apache-2.0
// The address history reader on arbitrary bytes; what it reads must survive an update and a save.
#include "common/core/addresshistory.h"
#include "fuzzinput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string file = fuzz::WriteInput(data, size, "IPComboBoxHue3v60.ipa");
    std::vector<std::string> entries = addresshistory::Load(file);
    for (const std::string& e : entries)
        if (e.empty() || e.size() > addresshistory::kFieldBytes || e.find('\0') != std::string::npos)
            std::abort();
    addresshistory::Update(entries, "127.0.0.1");
    if (entries.size() > addresshistory::kMaxEntries) std::abort();
    addresshistory::Save(file, entries);
    return 0;
}
