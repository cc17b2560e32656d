// SPDX-License-Identifier: Apache-2.0
// Start of the user interface: the application object, with the waits of the event loop.
#pragma once

#include "rte/core/eventloop.h"

// Creates the application object once (offscreen-safe); returns 0, or -1 when no GUI can start.
int InitRuntime(int& argc, char** argv);
