// SPDX-License-Identifier: Apache-2.0
// The event loop: one thread, callbacks dispatched from Qt's loop. Only QtCore is needed here, so
// non-GUI code can wait; the application object itself is made by InitRuntime (rte/eventloop.h).
#pragma once

#include <functional>

// Dispatches callbacks until QuitUserInterface; returns the code given to it.
int RunUserInterface();
void QuitUserInterface(int code);

// Runs what is pending (socket events included) and returns.
void ProcessSystemEvents();

// Serves events until done() holds or the time limit passes, blocking in the event loop between
// looks (no busy spin). Returns true when done() held.
// sliceSeconds is the longest block before it looks again: socket and timer events wake it
// earlier, so an answer is seen at once; the slice only bounds how late a condition changed by
// something other than an event is noticed. Each wake-up costs a look at every panel's pending work,
// so the default stays rare (a long wait must not add up to a noticeable share of a core); a wait
// for a known time may take longer slices.
bool WaitFor(const std::function<bool()>& done, double seconds, double sliceSeconds = 0.020);

// Serves events for the given time (a pause that keeps panels alive).
void DelayWithEvents(double seconds);
