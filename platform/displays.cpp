/*
 * Reads the screens and the cursor from Qt and turns them into plain values. Each call asks Qt
 * afresh, so nothing has to be kept up to date when screens change. Having no screen is reported
 * as an error value, not as an empty result.
 */
#include "platform/displays.h"

#include "platform/wayland.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace tavo {

namespace {
DisplayInfo fromScreen(const QScreen* screen)
{
    DisplayInfo d;
    d.name = screen->name();
    d.size = screen->geometry().size();
    // The position may be non-zero even on a single screen, for example (0, 30) under a 30 pixel
    // top panel.
    const QRect visible = screen->availableGeometry();
    d.visiblePosition = QPointF(visible.topLeft());
    d.visibleSize = QSizeF(visible.size());
    return d;
}
} // namespace

std::variant<DisplayInfo, DisplayError> QtDisplays::primaryDisplay() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return DisplayError{QStringLiteral("no primary screen")};
    return fromScreen(screen);
}

std::variant<QVector<DisplayInfo>, DisplayError> QtDisplays::allDisplays() const
{
    const auto screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return DisplayError{QStringLiteral("no screens")};
    QVector<DisplayInfo> out;
    out.reserve(screens.size());
    for (const QScreen* s : screens)
        out.append(fromScreen(s));
    return out;
}

std::optional<QPointF> QtDisplays::cursorPosition() const
{
    // Wayland only reports the pointer over our own surfaces; a stale value would pick a display.
    if (onWayland())
        return std::nullopt;
    return QPointF(QCursor::pos());
}

} // namespace tavo
