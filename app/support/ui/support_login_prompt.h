#pragma once
// The sign-in card of the support page's two tabs: a lock, the title and the subtitle, "立即登录",
// and the support mailbox on one line, copied by a click.
#include "base/refresh_hub.h"

#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;

namespace tavo {

class ElidedLabel;

// Copies the support mailbox and says so ("官方支持邮箱已复制").
void copySupportEmail();

class SupportLoginPrompt : public QWidget, public Refreshable {
    Q_OBJECT
public:
    SupportLoginPrompt(QString title, QString subtitle, std::function<void()> onLogin, QWidget* parent = nullptr);

    QAbstractButton* loginButton() const { return m_login; }
    QAbstractButton* emailLine() const { return m_email; }
    QString emailText() const;
    void refresh() override;

private:
    QString m_titleText;
    QString m_subtitleText;
    QWidget* m_card;
    QLabel* m_lock;
    QLabel* m_title;
    QLabel* m_subtitle;
    QAbstractButton* m_login;
    QAbstractButton* m_email;
    ElidedLabel* m_emailLabel;
    QLabel* m_mailIcon;
};

} // namespace tavo
