// SPDX-License-Identifier: Apache-2.0
// The busy state: while a transfer runs, the controls that would start another one are dimmed.
#pragma once

// The calculation-mode selector and six command buttons: SEND, GET, GO, ZOOM, AUTO ADJUST and
// RESET TABLE (the last one is shown only in the teach-table view). STOP stays outside.
void SetButtonsDimmed(int dim);
