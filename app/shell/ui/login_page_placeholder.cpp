/*
 * Stacks a title, a note, the version and a check button in the middle of the page. The
 * constructor makes the labels empty and refresh() writes all the texts, at the start and again
 * whenever the update notifier changes, so a version found later shows up in the version line. One
 * update check runs by itself after the first frame, the other when the button is clicked.
 */
#include "shell/ui/login_page_placeholder.h"

#include "platform/app_version.h"
#include "shell/desktop_update_check.h"
#include "shell/ui/after_first_frame.h"
#include "text/localization.h"

#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QVBoxLayout>

namespace tavo {

LoginPagePlaceholder::LoginPagePlaceholder(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginPagePlaceholder"));
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(12);
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 600;"));
    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignCenter);
    m_version = new QLabel(this);
    m_version->setAlignment(Qt::AlignCenter);
    m_check = new QPushButton(this);
    connect(m_check, &QPushButton::clicked, this, [this] { DesktopUpdateCheck::checkForUpdatesInteractive(this); });
    layout->addWidget(m_title);
    layout->addWidget(m_text);
    layout->addWidget(m_version);
    layout->addWidget(m_check, 0, Qt::AlignCenter);

    connect(&updateAvailableNotifier(), &ChangeNotifier::changed, this, [this] { refresh(); });
    RefreshHub::instance().add(this, this);
    refresh();
    // As the login page does after its first frame.
    runAfterFirstFrame([page = QPointer<LoginPagePlaceholder>(this)] {
        // The page may be gone before the first frame has been drawn; the check is then skipped.
        if (page)
            DesktopUpdateCheck::checkForUpdatesOnce();
    });
}

void LoginPagePlaceholder::refresh()
{
    m_title->setText(localizeText(QStringLiteral("Tavo量化")));
    m_text->setText(localizeText(QStringLiteral("登录页面（占位）：尚未登录")));
    const AppVersion& v = AppVersion::current();
    QString version = QStringLiteral("v%1 (Build %2)").arg(v.version(), v.buildNumber());
    // With a version 1.2, build 34 and an update waiting, the line reads "v1.2 (Build 34) · 有新版本".
    if (updateAvailableNotifier().value())
        version += QStringLiteral(" · ") + localizeText(QStringLiteral("有新版本"));
    m_version->setText(version);
    m_check->setText(localizeText(QStringLiteral("检查更新")));
}

} // namespace tavo
