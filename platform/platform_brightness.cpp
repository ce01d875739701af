#include "platform/platform_brightness.h"

#include "platform/facilities.h"

#include <QGuiApplication>
#include <QPalette>

namespace tavo {

bool PlatformBrightness::isDark() const
{
    // Qt 6.4 has no colour-scheme query; GTK_THEME=Name:dark and a dark platform palette
    // are what desktop sessions give us.
    const QByteArray gtk = qgetenv("GTK_THEME");
    if (gtk.endsWith(":dark"))
        return true;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QColor window = QGuiApplication::palette().color(QPalette::Window);
        return window.lightness() < 128;
    }
    return false;
}

const PlatformBrightness& PlatformBrightness::current()
{
    if (auto* f = Facilities::get<PlatformBrightness>())
        return *f;
    static const PlatformBrightness platform;
    return platform;
}

} // namespace tavo
