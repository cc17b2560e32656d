// SPDX-License-Identifier: Apache-2.0
#include "scope/shell.h"

// Hands the command line to RunVoruv, whose result becomes the exit code.
int main(int argc, char** argv) {
    return RunVoruv(argc, argv);
}
