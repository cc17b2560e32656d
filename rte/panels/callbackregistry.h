// SPDX-License-Identifier: Apache-2.0
// Name -> function look-up of the callbacks that the forms name. Internal to the layer.
#pragma once

#include "rte/panels/userint.h"

#include <QString>

namespace hue3 {

CtrlCallbackPtr FindCtrlCallback(const QString& name);
PanelCallbackPtr FindPanelCallback(const QString& name);
bool UnboundCallbacksAllowed();

} // namespace hue3
