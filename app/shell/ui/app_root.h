#pragma once
// The widget start-up mounts: it follows the theme and language controllers (title, locale,
// theme), and shows the home page, the main shell with a session and the login page without.
// The home page is keyed by the server text overrides' revision: new overrides recreate it.
#include "base/refresh_hub.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace tavo {

class LanguageController;
class ThemeController;

class AppRoot : public QWidget {
    Q_OBJECT
public:
    // How the two home pages are made, inside the root: a page moved to another parent is
    // styled again, all its widgets with it.
    struct HomePages {
        std::function<QWidget*(QWidget* parent)> mainShell;
        std::function<QWidget*(QWidget* parent)> login;
    };
    static HomePages& homePages();

    AppRoot(ThemeController& theme, LanguageController& language, QWidget* parent = nullptr);

    QWidget* homePage() const { return m_home; }
    // "hotfix_" followed by the override revision the home page was made with.
    QString homeKey() const { return m_homeKey; }
    QString title() const;

    // Makes the home page for the current session again (after a sign-in or sign-out).
    void resetToHome();

protected:
    bool event(QEvent* event) override;

private:
    void rebuildFrame();
    QWidget* topPage() const;
    void pushPage(QWidget* page);
    void popPage(QWidget* page);
    void ensureHome(bool force);
    void closeWindowsOverPages();

    ThemeController& m_theme;
    LanguageController& m_language;
    QVBoxLayout* m_layout;
    QWidget* m_home = nullptr;
    QList<QPointer<QWidget>> m_pushed; // full pages over the home page, last on top
    QString m_homeKey;
    bool m_homeIsShell = false;
};

} // namespace tavo
