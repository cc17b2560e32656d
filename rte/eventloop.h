// The event loop: one thread, callbacks dispatched from Qt's loop.
#pragma once

#include <functional>

// Creates the application object once (offscreen-safe); returns 0, or -1 when no GUI can start.
int InitRuntime(int& argc, char** argv);

// Dispatches callbacks until QuitUserInterface; returns the code given to it.
int RunUserInterface();
void QuitUserInterface(int code);

// Runs what is pending (socket events included) and returns.
void ProcessSystemEvents();

// Serves events until done() holds or the time limit passes, blocking in the event loop between
// looks (no busy spin). Returns true when done() held.
bool WaitFor(const std::function<bool()>& done, double seconds);

// Serves events for the given time (a pause that keeps panels alive).
void DelayWithEvents(double seconds);
