// SPDX-License-Identifier: Apache-2.0
// The Qt widgets behind panel handles and control ids, for tests and tools that drive or picture a
// panel directly. Programs use the handle-based calls of userint.h instead.
#pragma once

class QWidget;

QWidget* PanelWindow(int panel);                // nullptr for an unknown handle
QWidget* ControlWidget(int panel, int control); // nullptr for an unknown control
