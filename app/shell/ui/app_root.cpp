#include "shell/ui/app_root.h"

#include "shell/ui/login_page_placeholder.h"
#include "shell/app_navigator.h"
#include "text/language_controller.h"
#include "text/localization.h"
#include "theme/theme_controller.h"
#include "shell/ui/main_shell.h"
#include "store/user_data.h"

#include <QEvent>
#include <QLocale>
#include <QVBoxLayout>

namespace tavo {

AppRoot::HomePages& AppRoot::homePages()
{
    static HomePages pages{[] { return static_cast<QWidget*>(new MainShell); },
                           [] { return static_cast<QWidget*>(new LoginPagePlaceholder); }};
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
        this, [this]() -> QObject* { return m_home; }, [this] { resetToHome(); });
    rebuildFrame();
}

QString AppRoot::title() const
{
    return localizeText(QStringLiteral("Tavo量化 | 智能投资伙伴"));
}

void AppRoot::rebuildFrame()
{
    QLocale::setDefault(m_language.locale());
    setLocale(m_language.locale());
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

void AppRoot::ensureHome(bool force)
{
    const QString key = QStringLiteral("hotfix_%1").arg(m_language.revision());
    const bool shell = !UserData::token().isEmpty();
    if (!force && m_home && key == m_homeKey && shell == m_homeIsShell)
        return;
    QWidget* page = shell ? homePages().mainShell() : homePages().login();
    if (m_home) {
        m_layout->removeWidget(m_home);
        m_home->deleteLater();
    }
    m_home = page;
    m_homeKey = key;
    m_homeIsShell = shell;
    m_layout->addWidget(page);
}

} // namespace tavo
