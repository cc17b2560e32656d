// SPDX-License-Identifier: Apache-2.0
// The bridge's password file, whatever it holds: the password is its first line, never empty, never
// with the line's end in it; a file that has none is refused with its name.
#include "bridge/mqttconfig.h"
#include "fuzzinput.h"

#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string file = fuzz::WriteInput(data, size, "password");
    chmod(file.c_str(), 0600); // only its owner may read it, or it is refused before it is read
    std::string password, error;
    if (!ReadPasswordFile(file, password, error)) {
        if (error.rfind(file + ":", 0) != 0) std::abort();
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (password.empty() || password.find('\n') != std::string::npos || password.back() == '\r') std::abort();
    if (text.rfind(password, 0) != 0) std::abort();
    return 0;
}
