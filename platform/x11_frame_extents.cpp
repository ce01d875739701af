/*
 * Learns the frame sizes by putting the question to the window manager for an unmapped probe
 * window and polling the probe's property until four values arrive or the wait runs out. The
 * checks for platform, atoms and window manager support come first, so no probe is made when an
 * answer cannot be expected. Everything runs over Qt's own xcb connection, and each property read
 * blocks for one round trip to the X server. Values come in device pixels and leave divided by the
 * primary screen's pixel ratio.
 */
#include "platform/x11_frame_extents.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace tavo::x11 {

namespace {

// The 0 lets the server create a name it does not know yet, so XCB_ATOM_NONE means a failed
// request. That an atom exists says nothing about window manager support.
xcb_atom_t atom(xcb_connection_t* conn, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, quint16(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t a = reply->atom;
    // xcb allocates replies with malloc and hands them to the caller, so the value is copied out
    // before the free.
    std::free(reply);
    return a;
}

// The 32-bit values of a property (empty when it is not set).
std::vector<quint32> cardinals(xcb_connection_t* conn, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                               quint32 count)
{
    std::vector<quint32> out;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(conn, xcb_get_property(conn, 0, window, property, type, 0, count), nullptr);
    if (!reply)
        return out;
    if (reply->format == 32) {
        // The length comes in bytes, the count asked for in 32-bit units: four values give 16 / 4
        // = 4.
        const int n = xcb_get_property_value_length(reply) / 4;
        const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply));
        out.assign(values, values + n);
    }
    std::free(reply);
    return out;
}

} // namespace

std::optional<QMargins> requestFrameExtents(int waitMs)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return std::nullopt;
    xcb_connection_t* conn = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    const xcb_window_t root = screen->root;

    const xcb_atom_t extents = atom(conn, "_NET_FRAME_EXTENTS");
    const xcb_atom_t request = atom(conn, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t supported = atom(conn, "_NET_SUPPORTED");
    const xcb_atom_t check = atom(conn, "_NET_SUPPORTING_WM_CHECK");
    if (!extents || !request || !supported || !check)
        return std::nullopt;
    // A running window manager that offers the request.
    if (cardinals(conn, root, check, XCB_ATOM_WINDOW, 1).empty())
        return std::nullopt;
    const std::vector<quint32> offered = cardinals(conn, root, supported, XCB_ATOM_ATOM, 1024);
    if (std::find(offered.begin(), offered.end(), request) == offered.end())
        return std::nullopt;

    // A normal top-level window like the app's, never mapped.
    const xcb_window_t probe = xcb_generate_id(conn);
    xcb_create_window(conn, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = probe;
    event.type = request;
    // Window managers select these two masks on the root window; the message reaches them through
    // it, not through the probe.
    xcb_send_event(conn, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(conn);

    const QScreen* primary = QGuiApplication::primaryScreen();
    const qreal ratio = primary && primary->devicePixelRatio() > 0 ? primary->devicePixelRatio() : 1.0;
    // Rounds to the nearest pixel: 37 at a ratio of 1.5 is 24.67 and becomes 25.
    auto logical = [ratio](quint32 px) { return int(std::lround(px / ratio)); };
    std::optional<QMargins> answer;
    // The window manager answers by setting the property; a few milliseconds as a rule.
    QElapsedTimer waited;
    waited.start();
    while (!answer && waited.elapsed() < waitMs) {
        const std::vector<quint32> v = cardinals(conn, probe, extents, XCB_ATOM_CARDINAL, 4);
        // The property's order is left, right, top, bottom, while QMargins takes left, top, right,
        // bottom, hence index 2 before 1.
        if (v.size() == 4)
            answer = QMargins(logical(v[0]), logical(v[2]), logical(v[1]), logical(v[3])); // left, right, top, bottom
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    // Reached with or without an answer, so a timeout leaves no probe behind.
    xcb_destroy_window(conn, probe);
    xcb_flush(conn);
    return answer;
}

} // namespace tavo::x11
