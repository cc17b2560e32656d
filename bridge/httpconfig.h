// SPDX-License-Identifier: Apache-2.0
// The [http] section: where the bridge's HTTP endpoint (health, metrics, the line overview page)
// listens. Without a port there is no endpoint.
#pragma once

#include "link/inireader.h"

#include <memory>
#include <string>

struct HttpConfig {
    std::string listen = "127.0.0.1";
    int port = 0; // 0: off
};

std::unique_ptr<IniSection> HttpSectionHandler(HttpConfig& out);
