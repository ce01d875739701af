#pragma once
// Whether the app runs under Wayland, where a client can neither read nor set the positions of
// its windows or of the pointer.
#include <QGuiApplication>
#include <QLatin1String>

namespace tavo {

inline bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace tavo
