// SPDX-License-Identifier: Apache-2.0
// Indicator (show only) versus hot (user input) mode of a control. Internal to the layer.
#pragma once

namespace hue3 {
struct ControlRecord;
void SetIndicatorMode(ControlRecord& control, bool indicator);
} // namespace hue3
