// SPDX-License-Identifier: Apache-2.0
// What the end-to-end scripts need from the X display beyond xdotool:
//   hue3-e2e-x11 grab FILE.png [X Y W H]       the whole screen, or that rectangle of it, as a PNG
//   hue3-e2e-x11 close WINDOW                  asks a window to close, as a window manager does when
//                                              the user clicks its close box (WM_DELETE_WINDOW)
//   hue3-e2e-x11 diff A.png B.png X Y W H      prints how many pixels of the rectangle differ
// Exit code 0 on success, 1 on failure with the reason on stderr, 2 for a bad command line.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Fail(const std::string& reason) {
    std::fprintf(stderr, "hue3-e2e-x11: %s\n", reason.c_str());
    return 1;
}

int Grab(int argc, char** argv, const char* file, const QRect& part) {
    // The scripts run under a test runner that asks for offscreen panels; a screenshot needs X.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return Fail("no screen");
    const QImage image =
        part.isNull() ? screen->grabWindow(0).toImage()
                      : screen->grabWindow(0, part.x(), part.y(), part.width(), part.height()).toImage();
    if (image.isNull() || !image.save(QString::fromLocal8Bit(file), "PNG"))
        return Fail(std::string("cannot write ") + file);
    return 0;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

int Close(const char* windowText) {
    char* end = nullptr;
    const unsigned long window = std::strtoul(windowText, &end, 0);
    if (!end || *end || window == 0) return Fail(std::string("not a window id: ") + windowText);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return Fail("cannot open the display");
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window);
    event.type = Atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    const xcb_void_cookie_t cookie = xcb_send_event_checked(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                                                            reinterpret_cast<const char*>(&event));
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    const bool sent = error == nullptr && event.type != XCB_ATOM_NONE;
    std::free(error);
    xcb_disconnect(c);
    return sent ? 0 : Fail(std::string("cannot send the close request to ") + windowText);
}

int Diff(char** argv) {
    const QImage a(QString::fromLocal8Bit(argv[0]));
    const QImage b(QString::fromLocal8Bit(argv[1]));
    if (a.isNull() || b.isNull()) return Fail("cannot read both pictures");
    if (a.size() != b.size()) return Fail("the pictures differ in size");
    const QRect rect = QRect(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]))
                           .intersected(a.rect());
    if (rect.isEmpty()) return Fail("the rectangle lies outside the pictures");
    long differing = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++differing;
    std::printf("%ld\n", differing);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "grab" && argc == 3) return Grab(argc, argv, argv[2], QRect());
    if (command == "grab" && argc == 7)
        return Grab(argc, argv, argv[2],
                    QRect(std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])));
    if (command == "close" && argc == 3) return Close(argv[2]);
    if (command == "diff" && argc == 8) return Diff(argv + 2);
    std::fputs("Usage: hue3-e2e-x11 grab FILE.png [X Y W H] | close WINDOW | diff A.png B.png X Y W H\n",
               stderr);
    return 2;
}
