// SPDX-License-Identifier: Apache-2.0
// The graph services' constants: axes, scaling, point and plot styles, drawing modes. The graph
// control paints by them without calling the services.
#pragma once

enum { VAL_X_AXIS = 0, VAL_LEFT_YAXIS = 1 };
enum { VAL_MANUAL = 0, VAL_AUTOSCALE = 1 };
enum { VAL_THIN_LINE = 0, VAL_SOLID_CIRCLE = 1, VAL_EMPTY_SQUARE = 2, VAL_SIMPLE_DOT = 3, VAL_NO_POINT = 4 };
enum { VAL_CONNECTED_POINTS = 0, VAL_SCATTER = 1 };
enum { VAL_IMMEDIATE_DRAW = 1, VAL_DELAYED_DRAW = 2 };
enum { VAL_ALL_PLOTS = -1 };
