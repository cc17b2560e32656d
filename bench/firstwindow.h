// SPDX-License-Identifier: Apache-2.0
// Watches an X display for the first top-level window a started program shows: when the server
// maps it, and when the program first draws into it (the DAMAGE extension). A window drawn long
// after its map is not yet a window the user can read, so both times are told.
#pragma once

#include <xcb/xcb.h>

#include <string>

namespace bench {

struct FirstWindow {
    double mapped = -1;  // seconds (steady clock) of the MapNotify, -1 when none came
    double painted = -1; // of the first drawing into the mapped window
};

class WindowWatcher {
public:
    // Connects to DISPLAY and watches the root window's children; error() tells what failed.
    explicit WindowWatcher(const std::string& display);
    ~WindowWatcher();
    const std::string& error() const { return error_; }
    // Drops what earlier programs left queued; call before starting the next one.
    void drain();
    // The first window mapped and drawn from now on, waiting until the deadline (steady seconds).
    FirstWindow waitForFirstWindow(double deadline);

private:
    bool nextEvent(double deadline, xcb_generic_event_t*& event);
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    uint8_t damageEvent_ = 0; // first event code of the DAMAGE extension
    std::string error_;
};

double Now(); // steady clock, seconds

} // namespace bench
