// SPDX-License-Identifier: Apache-2.0
// What the conversations with the sensor keep between calls: the memory target, the run flag of the
// polling loop, and the hooks through which a program's panels take part. A program's state holds it.
#pragma once

#include <cstdint>

// Memory target of SEND and GET.
enum : uint16_t { RAM = 1, EEPROM = 2, DATFILE = 3 };

struct TransactionState {
    uint16_t target = RAM;
    uint16_t poll = 0; // run flag of the GO loop: 1 while it runs
};

// What a program adds around the exchanges. Empty hooks do nothing.
struct TransactionHooks {
    void (*takePanelIntoVars)() = nullptr;  // before a send: the panel is the master
    void (*showParametersRead)() = nullptr; // after a complete read: image -> variables -> panel
    void (*showDataFrame)() = nullptr;      // per frame of the polling loop, databuf decoded
    bool readParametersAfterCheck = false;  // the operator program loads the sensor's set on connect
    // The outcome of a connection check, for the interface panel: its status text, and whether it
    // succeeded.
    void (*showCheckResult)(bool ok, const char* text) = [](bool, const char*) {};
};
