/*
 * Works out whether windows are blended by asking the X server who owns the compositing manager's
 * selection. The constructor looks up the selection's atom once, then a timer repeats the question
 * and changed() is emitted when the visible answer flips. If that setup fails or the platform is
 * not xcb, no polling starts and the answer stays true unless overridden.
 */
#include "platform/compositing.h"

#include <QGuiApplication>
#include <QTimer>
#include <cstdlib>
#include <xcb/xcb.h>

namespace tavo {

namespace {

xcb_connection_t* x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The screen of DISPLAY (":0.1" is screen 1).
int screenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    // Searched after the last colon, so dots in a host name do not count: "host.lan:0.1" gives
    // screen 1.
    const int dot = display.indexOf('.', colon + 1);
    if (colon < 0 || dot < 0)
        return 0;
    bool ok = false;
    const int n = display.mid(dot + 1).toInt(&ok);
    return ok ? n : 0;
}

} // namespace

Compositing& Compositing::instance()
{
    static auto* c = new Compositing; // lives for the whole run
    return *c;
}

Compositing::Compositing()
{
    watchX11();
}

void Compositing::watchX11()
{
    xcb_connection_t* conn = x11Connection();
    if (!conn)
        return;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber());
    // The 0 asks the server to create the atom if it is missing, so the watch also works before
    // any compositor has run.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, quint16(name.size()), name.constData()), nullptr);
    if (!atom)
        return;
    m_selectionAtom = atom->atom;
    std::free(atom);
    m_x11 = true;
    m_active = queryX11Owner();
    // A compositor may start or stop while the app runs; asking the server who owns the
    // selection is one cheap round trip.
    auto* poll = new QTimer(this);
    poll->setInterval(kPollMs);
    connect(poll, &QTimer::timeout, this, &Compositing::update);
    poll->start();
}

bool Compositing::queryX11Owner() const
{
    xcb_connection_t* conn = x11Connection();
    if (!conn)
        return true;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(conn, xcb_get_selection_owner(conn, m_selectionAtom), nullptr);
    // A failed query counts as no compositor.
    if (!reply)
        return false;
    const bool owned = reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

bool Compositing::isActive() const
{
    if (m_override)
        return *m_override;
    return m_x11 ? m_active : true;
}

void Compositing::setOverride(std::optional<bool> active)
{
    const bool before = isActive();
    m_override = active;
    if (isActive() != before)
        Q_EMIT changed(isActive());
}

void Compositing::update()
{
    // Compares the visible answer, not m_active: under an override the owner is still tracked, but
    // no signal goes out.
    const bool before = isActive();
    m_active = queryX11Owner();
    if (isActive() != before)
        Q_EMIT changed(isActive());
}

} // namespace tavo
