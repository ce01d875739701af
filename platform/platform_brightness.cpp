/*
 * Decides whether the desktop wants dark surfaces by asking several sources in order of rank. The
 * base class reads GTK_THEME and then the current palette; the desktop class puts the portal's
 * value first and ends with the palette it saw in its constructor. Portal signals later update the
 * stored value, and the shared notifier fires only when the final answer flips.
 */
#include "platform/platform_brightness.h"

#include "platform/facilities.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>

namespace tavo {

namespace {

const char* kAppearance = "org.freedesktop.appearance";
const char* kColorScheme = "color-scheme";

// Lightness runs from 0 to 255, so 128 splits it in the middle.
bool paletteIsDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

// The portal wraps the value once (ReadOne) or twice (Read).
std::optional<uint> schemeValue(QVariant v)
{
    // Unwraps until a plain value is left, at most three times. A value wrapped twice takes two
    // passes, and the type check then ends the loop.
    for (int i = 0; i < 3 && v.canConvert<QDBusVariant>() && v.metaType() == QMetaType::fromType<QDBusVariant>(); ++i)
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint n = v.toUInt(&ok);
    // Anything but 0, 1 or 2 counts as no answer.
    if (!ok || n > 2)
        return std::nullopt;
    return n;
}

} // namespace

std::optional<bool> gtkThemePrefersDark(const QByteArray& gtkTheme)
{
    if (gtkTheme.isEmpty())
        return std::nullopt;
    // Lower-casing makes a name such as "Adwaita-Dark" match too.
    const QByteArray t = gtkTheme.toLower();
    return t.endsWith(":dark") || t.endsWith("-dark");
}

bool PlatformBrightness::isDark() const
{
    if (const std::optional<bool> gtk = gtkThemePrefersDark(qgetenv("GTK_THEME")))
        return *gtk;
    // Without a GUI application there is no palette to ask, and the answer is light.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return paletteIsDark(QGuiApplication::palette());
    return false;
}

const PlatformBrightness& PlatformBrightness::current()
{
    if (auto* f = Facilities::get<PlatformBrightness>())
        return *f;
    static const PlatformBrightness platform;
    return platform;
}

PlatformBrightnessNotifier& PlatformBrightnessNotifier::instance()
{
    static auto* n = new PlatformBrightnessNotifier; // lives for the whole run
    return *n;
}

DesktopPlatformBrightness::DesktopPlatformBrightness(QObject* parent) : QObject(parent)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        m_startupPaletteDark = paletteIsDark(QGuiApplication::palette());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage read = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
                                                       QString::fromLatin1(kSettingsInterface), QStringLiteral("Read"));
    read.setArguments({QString::fromLatin1(kAppearance), QString::fromLatin1(kColorScheme)});
    // Once, before the first frame: the window's first colours depend on it. A missing portal
    // answers at once; a hung one costs at most this much.
    const QDBusMessage reply = bus.call(read, QDBus::Block, 800);
    // An error or a timeout leaves m_portal empty. The subscription below is made all the same, so
    // a later signal can still fill it.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        m_portal = schemeValue(reply.arguments().first());
    bus.connect(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath), QString::fromLatin1(kSettingsInterface),
                QStringLiteral("SettingChanged"), this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

bool DesktopPlatformBrightness::isDark() const
{
    // 0 states no preference, so it falls through to GTK_THEME just like a missing portal.
    if (m_portal && *m_portal != 0)
        return *m_portal == 1;
    if (const std::optional<bool> gtk = gtkThemePrefersDark(qgetenv("GTK_THEME")))
        return *gtk;
    return m_startupPaletteDark;
}

void DesktopPlatformBrightness::onSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value)
{
    if (ns != QLatin1String(kAppearance) || key != QLatin1String(kColorScheme))
        return;
    const std::optional<uint> scheme = schemeValue(value.variant());
    if (scheme == m_portal)
        return;
    // isDark() reads m_portal, so the old answer must be taken before the assignment. With
    // GTK_THEME unset and a light startup palette, a change from 0 to 2 is stored but not
    // announced, as both mean light.
    const bool before = isDark();
    m_portal = scheme;
    if (isDark() != before)
        Q_EMIT PlatformBrightnessNotifier::instance().changed();
}

} // namespace tavo
