/*
 * Shows a centred title, the user's name and an update button. The constructor builds the labels
 * once and ties the user data, the update notifier and the refresh hub to refresh(), which writes
 * the texts anew from the current state.
 */
#include "shell/ui/main_shell_placeholder.h"

#include "shell/desktop_update_check.h"
#include "text/localization.h"
#include "store/user_data.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

MainShellPlaceholder::MainShellPlaceholder(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainShellPlaceholder"));
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(12);
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 600;"));
    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignCenter);
    m_user = new QLabel(this);
    m_user->setAlignment(Qt::AlignCenter);
    m_settings = new QPushButton(this);
    connect(m_settings, &QPushButton::clicked, this, [this] { DesktopUpdateCheck::checkForUpdatesInteractive(this); });
    layout->addWidget(m_title);
    layout->addWidget(m_text);
    layout->addWidget(m_user);
    layout->addWidget(m_settings, 0, Qt::AlignCenter);

    connect(&UserData::userRevision(), &ChangeNotifier::changed, this, [this] { refresh(); });
    connect(&updateAvailableNotifier(), &ChangeNotifier::changed, this, [this] { refresh(); });
    RefreshHub::instance().add(this, this);
    refresh();
    // The load may finish after this widget is destroyed, so the callback holds a weak pointer.
    // The update check stands outside that test and runs either way.
    QPointer<MainShellPlaceholder> self(this);
    UserData::load([self] {
        if (self)
            self->refresh();
        DesktopUpdateCheck::checkForUpdatesOnce();
    });
}

void MainShellPlaceholder::refresh()
{
    m_title->setText(localizeText(QStringLiteral("Tavo量化")));
    m_text->setText(localizeText(QStringLiteral("主界面（占位）：已登录")));
    QString who;
    if (const auto& user = UserData::currentUser()) {
        // The first non-empty value wins: nickname, then phone, then email. A user with an empty
        // nickname and a phone number is shown by the phone number.
        who = !user->nickname.isEmpty() ? user->nickname : !user->phone.isEmpty() ? user->phone : user->email;
    }
    m_user->setText(who);
    // Without a user, or with all three values empty, the label is hidden so that it takes no
    // space in the layout.
    m_user->setVisible(!who.isEmpty());
    QString label = localizeText(QStringLiteral("检查更新"));
    // The dot marks an available update. The label is built from scratch each time, so dots cannot
    // pile up.
    if (updateAvailableNotifier().value())
        label += QStringLiteral(" •");
    m_settings->setText(label);
}

} // namespace tavo
