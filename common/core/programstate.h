// SPDX-License-Identifier: Apache-2.0
// The state of one program on its sensor link, in one object: the link's buffers and image, the
// parameter variables, the line's settings and outcomes, the hooks into the program's panels, the
// transaction state and the program's sessions, one per kind of line. The program's shell (or a test fixture)
// owns it; a fresh object is a fresh program.
#pragma once

#include "common/core/linkstate.h"
#include "common/core/transactionstate.h"
#include "link/codec.h"
#include "link/sensorsession.h"

#include <memory>

struct ProgramState {
    LinkBuffers linkBuffers{};
    ParameterVars paramVars{};
    LinkData linkData{};
    CalibrationFactors calibFactors{};
    LinkSettings linkSettings{};
    LinkTransport linkTransport{};
    LinkExchange linkExchange{};
    LinkHooks linkHooks{};
    TransactionState transactionState{};
    TransactionHooks transactionHooks{};
    // One session per kind of line, by comprotocol, each created on first use (ProgramSession()): a
    // TCP connection stays open while the program is on RS-232, and is used again on the way back.
    std::unique_ptr<SensorSession> sessions[2];
    int awaiting = 0; // waits on the session that are running (they may nest)

    // The codec on this program's buffers and image.
    void FillTxBuf(uint16_t order, uint16_t index); // request frame of order into szWriteBuf
    void GetRxBufPara();                            // first 404 bytes of szReadBuf into pp
    void GetRxBufData();                            // first 32 bytes of szReadBuf into databuf
    void CopyVarsToPP();
    void CopyPPtoVars(); // the reverse; maxcolno is capped at 31
};

// The current program's state. Callbacks are free functions bound by name and the link's hooks are
// plain function pointers, so this is how they reach the program they belong to; the object itself
// lives with whoever made it current.
ProgramState& Program();

// Makes state the current program's for as long as it lives, then restores the one before.
class CurrentProgram {
public:
    explicit CurrentProgram(ProgramState& state);
    ~CurrentProgram();
    CurrentProgram(const CurrentProgram&) = delete;
    CurrentProgram& operator=(const CurrentProgram&) = delete;

private:
    ProgramState* previous_;
};
