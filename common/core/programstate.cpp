// SPDX-License-Identifier: Apache-2.0
#include "common/core/programstate.h"

#include "link/sensorwords.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Holds one pointer to the current program for the whole process. CurrentProgram sets it and later
// puts the earlier one back, and Program() reads it. The ProgramState methods run the codec on
// their own object's buffers, not through this pointer.
ProgramState* g_current = nullptr;

} // namespace

ProgramState& Program() {
    if (!g_current) {
        // A program's code ran without its program: a fault of the caller, never a state to guess.
        std::fputs("no current program state\n", stderr);
        std::abort();
    }
    return *g_current;
}

CurrentProgram::CurrentProgram(ProgramState& state) : previous_(g_current) {
    g_current = &state;
}

CurrentProgram::~CurrentProgram() {
    // Nested guards must end in reverse order of creation, or a stale pointer becomes current
    // again.
    g_current = previous_;
}

void ProgramState::FillTxBuf(uint16_t order, uint16_t index) {
    EncodeRequest(linkBuffers.szWriteBuf, order, index, linkData.pp, calibFactors);
}

void ProgramState::GetRxBufPara() {
    DecodeWords(linkBuffers.szReadBuf, linkData.pp, kImageWords);
}

void ProgramState::GetRxBufData() {
    DecodeWords(linkBuffers.szReadBuf, linkData.databuf, kDataWords);
}

void ProgramState::CopyVarsToPP() {
    VarsToImage(paramVars, linkData.pp);
}

void ProgramState::CopyPPtoVars() {
    ImageToVars(linkData.pp, paramVars);
}
