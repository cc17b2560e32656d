// SPDX-License-Identifier: Apache-2.0
// The interface panel as a whole: its connection setup, FIND SENSOR on it, and its close box.
#pragma once

// Registers every callback of the interface panel and the connect button.
void RegisterInterfacePanelCallbacks();
