// SPDX-License-Identifier: Apache-2.0
#include "calib/calibshell.h"

// RunCalib's result becomes the exit code; Unix shells see -1 as 255.
int main(int argc, char** argv) {
    return calib::RunCalib(argc, argv);
}
