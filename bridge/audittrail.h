// SPDX-License-Identifier: Apache-2.0
// The audit trail: one JSON line per change of a sensor's set or refused write, appended to its file
// and synced before the next, never rewritten. A line that cannot be written goes to the log in full
// instead, with the reason: nothing is lost without a word.
#pragma once

#include "bridge/changereport.h"

#include <string>

class AuditTrail {
public:
    AuditTrail() = default;
    AuditTrail(const AuditTrail&) = delete;
    AuditTrail& operator=(const AuditTrail&) = delete;
    ~AuditTrail();

    // Opens path for appending (created when missing); false with the reason.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return fd_ >= 0; }
    void write(const ChangeReport& report);

private:
    std::string path_;
    int fd_ = -1;
};
