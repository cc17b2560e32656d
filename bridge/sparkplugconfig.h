// SPDX-License-Identifier: Apache-2.0
// The [sparkplug] section: the bridge as a Sparkplug B edge node (GROUP/NODE) on the broker of [mqtt],
// beside the JSON topics or instead of them.
#pragma once

#include "link/inireader.h"

#include <memory>
#include <string>

struct SparkplugConfig {
    std::string group;
    std::string node;     // default: the host name
    std::string clientId; // default: the [mqtt] client id with "-sparkplug"
    bool json = true;     // the JSON topics of [mqtt] go too
    int line = 0;         // of the section's header
};

std::unique_ptr<IniSection> SparkplugSectionHandler(SparkplugConfig& out, int line);
// What a Sparkplug id (group, node, device) must not hold, or empty.
std::string SparkplugIdProblem(const std::string& what, const std::string& id);
