#pragma once
// Whether the desktop prefers dark surfaces. The desktop implementation asks the XDG desktop
// portal (org.freedesktop.appearance color-scheme) and follows its changes, then GTK_THEME, then
// the palette the platform gave before the app put in its own. Tests register a fixed answer.
#include <QObject>
#include <QPalette>
#include <optional>

class QDBusVariant;

namespace tavo {

class PlatformBrightness {
public:
    virtual ~PlatformBrightness() = default;
    // The default (no desktop implementation registered): GTK_THEME, else the current palette.
    virtual bool isDark() const;
    static const PlatformBrightness& current();
};

// Announces a change of the desktop's preference (whichever implementation noticed it).
class PlatformBrightnessNotifier : public QObject {
    Q_OBJECT
public:
    static PlatformBrightnessNotifier& instance();

Q_SIGNALS:
    void changed();
};

class FixedPlatformBrightness : public PlatformBrightness {
public:
    explicit FixedPlatformBrightness(bool dark) : m_dark(dark) {}
    bool isDark() const override { return m_dark; }

private:
    bool m_dark;
};

// GTK_THEME as a preference: "Name:dark" or a "-dark" theme name is dark, any other name light,
// unset none.
std::optional<bool> gtkThemePrefersDark(const QByteArray& gtkTheme);

class DesktopPlatformBrightness : public QObject, public PlatformBrightness {
    Q_OBJECT
public:
    static constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
    static constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";

    // Create it before the app replaces the palette: the palette at that moment is the fallback.
    // Reads the portal once (briefly waiting for it) and listens for its changes.
    explicit DesktopPlatformBrightness(QObject* parent = nullptr);

    bool isDark() const override;
    // The portal's color-scheme: 0 no preference, 1 dark, 2 light; none without a portal.
    std::optional<uint> portalColorScheme() const { return m_portal; }

private Q_SLOTS:
    void onSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);

private:
    std::optional<uint> m_portal;
    bool m_startupPaletteDark = false;
};

} // namespace tavo
