// SPDX-License-Identifier: Apache-2.0
// A path named in the configuration: relative ones are beside the configuration file, so that the
// bridge finds them whatever folder it was started from.
#pragma once

#include <string>

std::string ResolveBesideConfig(const std::string& path, const std::string& configFile);
