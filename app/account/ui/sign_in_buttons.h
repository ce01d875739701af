#pragma once
// The sign-in buttons under "其他登录方式": WeChat (opens the QR login and exchanges its code for a
// session) and Sign in with Apple (hidden where the platform does not offer it). Both show their
// busy label while a sign-in runs and ignore clicks then; a successful exchange leaves the login
// page for the main shell.
#include "account/social_login.h"
#include "base/refresh_hub.h"
#include "widgets/material_icon_name.h"

#include <QAbstractButton>

namespace tavo {

class ProviderSignInButton : public QAbstractButton, public Refreshable {
    Q_OBJECT
public:
    bool isBusy() const { return m_busy; }
    QString label() const;
    QSize sizeHint() const override;
    void refresh() override;

protected:
    ProviderSignInButton(int width, QWidget* parent);
    virtual QString idleLabel() const = 0;
    virtual QString busyLabel() const = 0;
    virtual QColor fill() const = 0;
    virtual MaterialIconName icon() const = 0;
    virtual void activate() = 0;
    void setBusy(bool busy);
    // After an exchange: into the main shell on success, idle again after a failure.
    void finishExchange(SocialLoginOutcome outcome);

    void paintEvent(QPaintEvent* event) override;

private:
    int m_width;
    bool m_busy = false;
};

class WechatLoginButton : public ProviderSignInButton {
    Q_OBJECT
public:
    explicit WechatLoginButton(int width = 240, QWidget* parent = nullptr);
    // The button's action: the QR dialog, then the exchange of its code.
    void openQrLogin();
    // The exchange of an authorisation code (the QR dialog's result).
    void completeLogin(const QString& code);

protected:
    QString idleLabel() const override;
    QString busyLabel() const override;
    QColor fill() const override;
    MaterialIconName icon() const override;
    void activate() override { openQrLogin(); }
};

class AppleSignInButton : public ProviderSignInButton {
    Q_OBJECT
public:
    explicit AppleSignInButton(int width = 240, QWidget* parent = nullptr);
    void signIn();

protected:
    QString idleLabel() const override;
    QString busyLabel() const override;
    QColor fill() const override;
    MaterialIconName icon() const override;
    void activate() override { signIn(); }
};

// Which providers the login page offers: WeChat always, Apple never on this platform.
struct LoginProviderAvailability {
    bool wechat = true;
    bool apple = false;
};
LoginProviderAvailability loginProviderAvailability();

} // namespace tavo
