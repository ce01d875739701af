/*
 * Keeps a stack of full pages in one layout, with the home page at the bottom and only the top one
 * shown. Theme and language changes go through rebuildFrame(), which replaces the home page only
 * when the text revision or the kind of session has changed. resetToHome() forces a new home page
 * and drops the pushed ones. Other code reaches the stack through the callbacks registered in the
 * constructor.
 */
#include "shell/ui/app_root.h"

#include "account/ui/login_page.h"
#include "shell/app_navigator.h"
#include "shell/desktop_update_check.h"
#include "text/language_controller.h"
#include "text/localization.h"
#include "text/qt_translations.h"
#include "theme/theme_controller.h"
#include "shell/ui/after_first_frame.h"
#include "shell/ui/main_shell.h"
#include "store/user_data.h"
#include "widgets/ui/barrier_dialog.h"
#include "widgets/ui/page_navigator.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QToolTip>
#include <QLocale>
#include <QVBoxLayout>

namespace tavo {

// Returned by reference, so the factories can be replaced; a replacement takes effect the next
// time ensureHome() makes a page.
AppRoot::HomePages& AppRoot::homePages()
{
    static HomePages pages{[](QWidget* parent) { return static_cast<QWidget*>(new MainShell(parent)); },
                           [](QWidget* parent) { return static_cast<QWidget*>(new LoginPage(parent)); }};
    return pages;
}

AppRoot::AppRoot(ThemeController& theme, LanguageController& language, QWidget* parent)
    : QWidget(parent), m_theme(theme), m_language(language)
{
    setObjectName(QStringLiteral("AppRoot"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    connect(&m_theme, &ChangeNotifier::changed, this, &AppRoot::rebuildFrame);
    connect(&m_language, &ChangeNotifier::changed, this, &AppRoot::rebuildFrame);
    AppNavigator::instance().attach(
        this, [this]() -> QObject* { return topPage(); }, [this] { resetToHome(); });
    // The background update check (its HTTP client and thread) waits for the first frame.
    LoginPage::setUpdateHooks({[] { runAfterFirstFrame([] { DesktopUpdateCheck::checkForUpdatesOnce(); }); },
                               [](QWidget* context) { DesktopUpdateCheck::checkForUpdatesInteractive(context); },
                               &updateAvailableNotifier()});
    PageNavigator::install(this, {[this](QWidget* page) { pushPage(page); }, [this](QWidget* page) { popPage(page); },
                                  [this] { resetToHome(); }});
    // With no home page yet, this first call makes one.
    rebuildFrame();
}

QString AppRoot::title() const
{
    return localizeText(QStringLiteral("Tavo量化 | 智能投资伙伴"));
}

void AppRoot::rebuildFrame()
{
    // The locale and translations are set before ensureHome(), so a page created there already
    // builds its texts in the new language.
    QLocale::setDefault(m_language.locale());
    setLocale(m_language.locale());
    installQtTranslations(m_language.locale());
    window()->setWindowTitle(title());
    ensureHome(false);
}

bool AppRoot::event(QEvent* event)
{
    // Mounted into the window: the window carries the title.
    if (event->type() == QEvent::ParentChange && window() != this)
        window()->setWindowTitle(title());
    return QWidget::event(event);
}

void AppRoot::resetToHome()
{
    ensureHome(true);
}

QWidget* AppRoot::topPage() const
{
    // Searches from the top down. An entry whose page was deleted elsewhere has become null and is
    // skipped.
    for (auto it = m_pushed.crbegin(); it != m_pushed.crend(); ++it)
        if (*it)
            return *it;
    return m_home;
}

void AppRoot::pushPage(QWidget* page)
{
    // The old top must be hidden before the append, because afterwards topPage() returns the new
    // page.
    if (QWidget* top = topPage())
        top->hide();
    m_pushed.append(page);
    m_layout->addWidget(page);
    page->show();
}

void AppRoot::popPage(QWidget* page)
{
    // A page that is not on the stack is left alone, so a second pop of the same page does
    // nothing.
    if (!m_pushed.removeOne(page))
        return;
    m_layout->removeWidget(page);
    page->hide();
    // Deferred deletion lets a page close itself from one of its own handlers.
    page->deleteLater();
    if (QWidget* top = topPage())
        top->show();
}

void AppRoot::closeWindowsOverPages()
{
    // Closing a menu can bring the one beneath it to the front, hence the loop; the limit of 8
    // ends it if a popup refuses to close.
    for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    QToolTip::hideText();
    BarrierDialog::closeAllNow();
    // Any other dialog (a file chooser) goes without an answer.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && !qobject_cast<BarrierDialog*>(d))
            d->reject();
}

void AppRoot::ensureHome(bool force)
{
    const QString key = QStringLiteral("hotfix_%1").arg(m_language.revision());
    const bool shell = !UserData::token().isEmpty();
    if (!force && m_home && key == m_homeKey && shell == m_homeIsShell)
        return;
    // A sign-in or sign-out replaces every page and closes every dialog, sheet and menu first, so
    // nothing of the previous session stays on the screen; new text overrides only the home page.
    if (force) {
        closeWindowsOverPages();
        // The exchange empties m_pushed first, so the topPage() check at the end sees only the new
        // home page.
        for (const QPointer<QWidget>& pushed : std::exchange(m_pushed, {}))
            if (pushed) {
                m_layout->removeWidget(pushed);
                pushed->hide();
                pushed->deleteLater();
            }
    }
    if (m_home) {
        m_layout->removeWidget(m_home);
        m_home->hide();
        m_home->deleteLater();
    }
    QWidget* page = shell ? homePages().mainShell(this) : homePages().login(this);
    m_home = page;
    m_homeKey = key;
    m_homeIsShell = shell;
    m_layout->addWidget(page);
    // When only the texts changed, pushed pages stay open and the new home page waits hidden until
    // popPage() uncovers it.
    if (topPage() != page)
        page->hide();
}

} // namespace tavo
