/*
 * Changes the aspect part of a window's size hints by reading the property, editing it and writing
 * it back whole, so that the sizes and other flags already there survive. It uses Qt's own xcb
 * connection and returns false before touching anything when the platform is not X11. A ratio of
 * zero or less clears the lock.
 */
#include "platform/x11_size_hints.h"

#include <QGuiApplication>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <xcb/xcb.h>

namespace tavo::x11 {

namespace {
// WM_SIZE_HINTS as ICCCM lays it out: 18 32-bit fields.
enum Field { Flags = 0, MinAspectNum = 11, MinAspectDen = 12, MaxAspectNum = 13, MaxAspectDen = 14, FieldCount = 18 };
constexpr quint32 kAspectFlag = 1u << 7;
} // namespace

bool setAspectHint(QWindow* window, double ratio)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* conn = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());

    // Zeros stand for fields a missing or shorter property does not supply.
    quint32 hints[FieldCount] = {};
    xcb_get_property_cookie_t cookie =
        xcb_get_property(conn, 0, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, FieldCount);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(conn, cookie, nullptr)) {
        const int len = xcb_get_property_value_length(reply);
        if (reply->format == 32 && len > 0) {
            const int n = qMin(len / 4, int(FieldCount));
            const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply));
            for (int i = 0; i < n; ++i)
                hints[i] = values[i];
        }
        std::free(reply);
    }

    if (ratio > 0) {
        // The ratio becomes a fraction over 1000: 16:9 gives 1778/1000. Equal minimum and maximum
        // leave the window manager a single ratio.
        const auto num = quint32(std::lround(ratio * 1000));
        hints[Flags] |= kAspectFlag;
        hints[MinAspectNum] = hints[MaxAspectNum] = num;
        hints[MinAspectDen] = hints[MaxAspectDen] = 1000;
    } else {
        hints[Flags] &= ~kAspectFlag;
        hints[MinAspectNum] = hints[MinAspectDen] = hints[MaxAspectNum] = hints[MaxAspectDen] = 0;
    }
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        FieldCount, hints);
    xcb_flush(conn);
    return true;
}

} // namespace tavo::x11
