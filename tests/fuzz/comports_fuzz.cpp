// SPDX-License-Identifier: Apache-2.0
// The COM port settings file on arbitrary bytes: every port number maps to some device text.
#include "fuzzinput.h"
#include "rte/core/comports.h"
#include "rte/core/fileutil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::WriteInput(data, size, "comports.ini");
    SetProjectDirOverride(fuzz::WorkDir());
    for (int port : {0, 1, 2, 9, 10, kMaxComPort, kMaxComPort + 1})
        (void)ComPortDevice(port).size();
    return 0;
}
