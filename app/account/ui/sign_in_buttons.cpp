/*
 * Paints the provider sign-in buttons and carries a click through to a signed-in session. The base
 * class forwards a click to activate() while idle; the subclass gets a code or credential, turns
 * the button busy and starts the exchange, whose outcome returns through finishExchange(). m_busy
 * chooses the label, gates the click and switches off the pressed shrink. An answer may come after
 * the page has gone, so the callbacks reach the button through a QPointer and test it first.
 */
#include "account/ui/sign_in_buttons.h"

#include "account/ui/wechat_qr_login_dialog.h"
#include "base/ui_presenter.h"
#include "platform/apple_sign_in.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/page_navigator.h"
#include "widgets/ui/pressed_shrink.h"

#include <QPainter>
#include <QPointer>

namespace tavo {

namespace {
constexpr int kSignInButtonHeight = 48;
}

ProviderSignInButton::ProviderSignInButton(int width, QWidget* parent)
    : QAbstractButton(parent), m_width(width)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(width, kSignInButtonHeight);
    // A busy button keeps taking clicks; its action returns at once.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_busy)
            activate();
    });
    // No refresh() here: it needs idleLabel(), still pure virtual while the base is under
    // construction. The subclass constructors call it as their last step, and a new subclass must
    // too, or it starts without an accessible name.
    RefreshHub::instance().add(this, this);
}

QString ProviderSignInButton::label() const
{
    return localizeText(m_busy ? busyLabel() : idleLabel());
}

QSize ProviderSignInButton::sizeHint() const { return {m_width, kSignInButtonHeight}; }

void ProviderSignInButton::refresh()
{
    // The text is painted by hand and not given to setText(), so this is how a screen reader
    // learns it, including the change to the busy label.
    setAccessibleName(label());
    update();
}

void ProviderSignInButton::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void ProviderSignInButton::finishExchange(SocialLoginOutcome outcome)
{
    switch (outcome) {
    case SocialLoginOutcome::SignedIn:
        PageNavigator::resetToHome();
        break;
    case SocialLoginOutcome::NoToken:
        // Nothing more happens: the button stays busy until the page is made again.
        break;
    case SocialLoginOutcome::Failed:
        setBusy(false);
        break;
    }
}

void ProviderSignInButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    shrinkWhilePressed(p, *this, isDown() && !m_busy, 0.96);
    // The uneven inset leaves room for the shadow, most of it below: a 240 by 48 button gets a
    // body of 236 by 43.
    const QRectF r = QRectF(rect()).adjusted(2, 1, -2, -4);
    const QColor f = fill();
    // A soft shadow of the button's own colour.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(f, 0.08 * (4 - i)));
        p.drawRoundedRect(r.translated(0, 1.5 + i * 0.5).adjusted(-i * 0.5, 0, i * 0.5, i * 0.5), 14, 14);
    }
    QColor body = f;
    if (isDown())
        body = body.darker(112);
    else if (underMouse())
        body = body.lighter(106);
    p.setBrush(body);
    p.drawRoundedRect(r, 14, 14);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 170), 1.5));
        p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 12, 12);
    }
    QFont font = ThemeTokens::current().bodyFont(16, 700);
    p.setFont(font);
    const QString text = label();
    const qreal textW = QFontMetricsF(font).horizontalAdvance(text);
    const qreal iconS = 22;
    const qreal total = iconS + 8 + textW;
    // Icon, gap and text are centred as one group. With 100 px of text the total is 22 + 8 + 100 =
    // 130; at width 240 the icon starts at 120 - 65 = 55 and the text at 85.
    const qreal x = r.center().x() - total / 2;
    paintMaterialIcon(p, QRectF(x, r.center().y() - iconS / 2, iconS, iconS), icon(), Qt::white);
    p.setPen(Qt::white);
    p.drawText(QRectF(x + iconS + 8, r.top(), textW + 2, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// --- WeChat ------------------------------------------------------------------------------------------

WechatLoginButton::WechatLoginButton(int width, QWidget* parent)
    : ProviderSignInButton(width, parent)
{
    setObjectName(QStringLiteral("WechatLoginButton"));
    refresh();
}

QString WechatLoginButton::idleLabel() const { return QStringLiteral("微信一键登录"); }
QString WechatLoginButton::busyLabel() const { return QStringLiteral("跳转中..."); }
QColor WechatLoginButton::fill() const { return QColor(0x07, 0xC1, 0x60); }

MaterialIconName WechatLoginButton::icon() const { return "wechat"; }

void WechatLoginButton::openQrLogin()
{
    if (isBusy())
        return;
    QPointer<WechatLoginButton> self(this);
    showWechatQrLoginDialog(this, [self](std::optional<QString> code) {
        if (!code)
            return;
        // A code that arrives after the button is gone is still exchanged, with an empty callback
        // because no button is left to update.
        if (self)
            self->completeLogin(*code);
        else
            completeWechatLogin(*code, [](SocialLoginOutcome) {});
    });
}

void WechatLoginButton::completeLogin(const QString& code)
{
    // No busy test is made here, so a direct caller has to check isBusy() first or a second
    // exchange starts.
    setBusy(true);
    QPointer<WechatLoginButton> self(this);
    // The session is set even when the page went away meanwhile; only then nothing navigates.
    completeWechatLogin(code, [self](SocialLoginOutcome outcome) {
        if (self)
            self->finishExchange(outcome);
    });
}

// --- Apple -------------------------------------------------------------------------------------------

AppleSignInButton::AppleSignInButton(int width, QWidget* parent)
    : ProviderSignInButton(width, parent)
{
    setObjectName(QStringLiteral("AppleSignInButton"));
    refresh();
}

QString AppleSignInButton::idleLabel() const { return QStringLiteral("通过 Apple 登录"); }
QString AppleSignInButton::busyLabel() const { return QStringLiteral("处理中..."); }
QColor AppleSignInButton::fill() const { return QColor(0, 0, 0); }

MaterialIconName AppleSignInButton::icon() const { return "apple"; }

void AppleSignInButton::signIn()
{
    if (isBusy())
        return;
    QPointer<AppleSignInButton> self(this);
    AppleSignIn::current().signIn([self](std::optional<AppleCredential> credential, std::optional<AppleSignInError> error) {
        if (!credential) {
            // With neither credential nor error, a stock "failed" error supplies the text. The
            // toast does not depend on the button still being there.
            showToast(ToastKind::Info, appleSignInErrorText(error.value_or(AppleSignInError{QStringLiteral("failed"), QString()})));
            if (self)
                self->setBusy(false);
            return;
        }
        // Busy begins with the exchange, not with the wait for the credential; the exchange itself
        // runs even when the button is gone.
        if (self)
            self->setBusy(true);
        completeAppleLogin(*credential, [self](SocialLoginOutcome outcome) {
            if (self)
                self->finishExchange(outcome);
        });
    });
}

LoginProviderAvailability loginProviderAvailability()
{
    return LoginProviderAvailability{true, false};
}

} // namespace tavo
