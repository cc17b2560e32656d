// SPDX-License-Identifier: Apache-2.0
#include "bench/firstwindow.h"

#include <xcb/damage.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <map>

namespace bench {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

WindowWatcher::WindowWatcher(const std::string& display) {
    int screenNumber = 0;
    // xcb_connect returns a connection object even on failure, so the error has to be asked for,
    // and the destructor disconnects in either case.
    connection_ = xcb_connect(display.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection_)) {
        error_ = "cannot open display " + display;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // The display name chooses the screen: ":0.1" gives screenNumber 1 and one step along the
    // list.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    root_ = screens.data->root;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    if (!damage || !damage->present) {
        error_ = "the X server has no DAMAGE extension";
        return;
    }
    damageEvent_ = damage->first_event;
    // DAMAGE expects the client to announce its version before it sends other requests; the
    // reply's content is not needed, only freed.
    std::free(
        xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
    // Without a window manager a program's top-level window is a child of the root: its creation
    // and its map arrive here.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* failed = xcb_request_check(
        connection_, xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask));
    if (failed) error_ = "cannot watch the root window";
    std::free(failed);
}

WindowWatcher::~WindowWatcher() {
    if (connection_) xcb_disconnect(connection_);
}

void WindowWatcher::drain() {
    // The focus query serves as a round trip: once its reply is here, events the server sent
    // before it are in the local queue, and the loop below can discard them.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
        std::free(event);
}

// On true the caller owns the event and must free it; false means that the deadline passed or the
// connection broke.
bool WindowWatcher::nextEvent(double deadline, xcb_generic_event_t*& event) {
    for (;;) {
        // The queue is looked at before poll, because xcb may already have read events off the
        // socket, which would then not become readable for them.
        event = xcb_poll_for_event(connection_);
        if (event) return true;
        const double left = deadline - Now();
        if (left <= 0 || xcb_connection_has_error(connection_)) return false;
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        // The added millisecond rounds up: with 0.4 ms left the cast gives 0, and poll would
        // return at once and spin until the deadline.
        poll(&fd, 1, static_cast<int>(left * 1000) + 1);
    }
}

// Ends at the first drawing into the first mapped window or at the deadline; a window mapped but
// not drawn by then leaves painted at -1.
FirstWindow WindowWatcher::waitForFirstWindow(double deadline) {
    FirstWindow first;
    std::map<xcb_window_t, xcb_damage_damage_t> damages; // created windows, watched for drawing
    xcb_window_t mapped = 0;
    xcb_generic_event_t* event = nullptr;
    while (first.painted < 0 && nextEvent(deadline, event)) {
        const double at = Now();
        // The top bit marks events sent by another client; masking it leaves the plain event code.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            const xcb_damage_damage_t damage = xcb_generate_id(connection_);
            // Damage is watched from creation on, so that drawing right after the map is not
            // missed. NON_EMPTY reports once when the damaged area stops being empty, and as
            // nothing here empties it again, further drawing adds no events.
            xcb_damage_create(connection_, damage, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            // Sent now, since waiting for events does not flush the output buffer.
            xcb_flush(connection_);
            damages[created->window] = damage;
        } else if (type == XCB_MAP_NOTIFY && mapped == 0) {
            mapped = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            first.mapped = at;
        } else if (type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
            const auto* drawn = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            // Drawing in windows other than the first mapped one is ignored.
            if (mapped != 0 && drawn->drawable == mapped) first.painted = at;
        }
        std::free(event);
    }
    for (const auto& [window, damage] : damages)
        xcb_damage_destroy(connection_, damage);
    xcb_flush(connection_);
    return first;
}

} // namespace bench
