// SPDX-License-Identifier: Apache-2.0
// APPLY FROM ALL and AUTO ADJUST: the taught circles shown on the tolerance graph, or adjusted and
// shown close up in the zoom view.
#pragma once

int CBF_ButtonApplyFromAll(int panel, int control, int event);
int CBF_AutoAdjust(int panel, int control, int event);
