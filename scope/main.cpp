/*
 * Hands the command line to RunVoruv and returns its result as the exit code.
 */
#include "scope/shell.h"

int main(int argc, char** argv) {
    return RunVoruv(argc, argv);
}
