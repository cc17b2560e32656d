// SPDX-License-Identifier: Apache-2.0
// [audit] file = PATH: where every change of a sensor's set and every refused write is kept.
#pragma once

#include "link/inireader.h"

#include <memory>
#include <string>

struct AuditConfig {
    std::string file; // empty: no audit trail
};

std::unique_ptr<IniSection> AuditSectionHandler(AuditConfig& out, const std::string& configFile);
