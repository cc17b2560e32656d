// SPDX-License-Identifier: Apache-2.0
// The [storage] section: the folder where data storage keeps each sensor's set, NAME.dat.
#pragma once

#include "link/inireader.h"

#include <memory>
#include <string>

struct StorageConfig {
    std::string folder; // empty: none given
    int line = 0;       // of the section, for messages
};

std::unique_ptr<IniSection> StorageSectionHandler(StorageConfig& out, int line,
                                                  const std::string& configFile);
