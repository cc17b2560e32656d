// SPDX-License-Identifier: Apache-2.0
// The real popups: modal Qt dialogs over the active window.
#pragma once

// Makes the Qt dialogs the responder that answers when no other is installed.
void UseDialogPopups();
