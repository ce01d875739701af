/*
 * Builds the sign-in page and passes what is typed there to AuthService. The constructor creates
 * the widget tree once and calls refresh() near its end, which sets the texts, colours and icons
 * that follow theme, language, password visibility and update state; later changes run through
 * refresh() again. submit() puts the fields through a local check and lets one request run at a
 * time, and a token in the answer leads to the home page. The update check is reached through one
 * set of hooks shared by all pages, whose members may be empty and are tested before use.
 */
#include "account/ui/login_page.h"

#include "account/auth_service.h"
#include "account/sign_in_checks.h"
#include "account/ui/auth_text_field.h"
#include "account/ui/forgot_password_dialog.h"
#include "widgets/ui/icon_button.h"
#include "account/ui/register_page.h"
#include "account/ui/sign_in_buttons.h"
#include "widgets/ui/frosted_card.h"
#include "account/ui/sign_in_controls.h"
#include "base/ui_presenter.h"
#include "platform/app_version.h"
#include "store/session.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/app_logo.h"
#include "widgets/ui/entrance_cascade.h"
#include "widgets/ui/page_navigator.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tavo {

namespace {
// A function-local static is built at first use, so setUpdateHooks() may run before any page
// exists; until it does, both functions are empty and the notifier is null.
LoginPage::UpdateHooks& hooks()
{
    static LoginPage::UpdateHooks h;
    return h;
}

// The application icon: a rounded tile on the scheme gradient with the product initial.
class AppIconTile : public QWidget {
public:
    explicit AppIconTile(QWidget* parent) : QWidget(parent) { setFixedSize(64, 64); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset of one pixel leaves room for the antialiased edge: the 64 x 64 widget gives a
        // 62 x 62 tile starting at (1, 1).
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(Qt::NoPen);
        p.setBrush(t.primaryGradient.toLinearGradient(r));
        p.drawRoundedRect(r, 16, 16);
        QFont f = t.titleFont(34, 800);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(r.adjusted(0, -2, 0, 0), Qt::AlignCenter, QStringLiteral("T"));
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawEllipse(QPointF(r.right() - 15, r.top() + 16), 3.5, 3.5);
    }
};

// "v" and the version, with a small "有新版本" badge while a newer build exists.
class VersionButton : public QAbstractButton {
public:
    explicit VersionButton(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    bool badge = false;

    QSize sizeHint() const override
    {
        const QFontMetricsF fm(font());
        // The width must agree with the offsets in paintEvent(). With a text 40 wide and a badge
        // 50 wide this gives 40 + 4 + 8 + 50 = 102; paintEvent() starts the badge at 40 + 12 = 52
        // and so ends it at 102. Without the badge the result is 44.
        qreal w = fm.horizontalAdvance(text()) + 4;
        if (badge)
            w += 8 + badgeWidth();
        return QSize(int(std::ceil(w)), 22);
    }

protected:
    qreal badgeWidth() const
    {
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        return QFontMetricsF(f).horizontalAdvance(localizeText(QStringLiteral("有新版本"))) + 12;
    }

    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(font());
        p.setPen(underMouse() ? t.text : t.textMuted);
        const qreal tw = QFontMetricsF(font()).horizontalAdvance(text());
        p.drawText(QRectF(0, 0, tw + 4, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        if (!badge)
            return;
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        f.setWeight(QFont::DemiBold);
        const QRectF b(tw + 12, 3, badgeWidth(), height() - 6);
        p.setPen(Qt::NoPen);
        p.setBrush(t.danger);
        p.drawRoundedRect(b, b.height() / 2, b.height() / 2);
        p.setPen(Qt::white);
        p.setFont(f);
        p.drawText(b, Qt::AlignCenter, localizeText(QStringLiteral("有新版本")));
    }
};
} // namespace

// Replaces the whole set. Clicks and the badge read the new hooks from then on, but a page
// connects to the notifier only while it is built, so the hooks have to be installed before the
// first page for its badge to follow changes.
void LoginPage::setUpdateHooks(UpdateHooks h)
{
    hooks() = std::move(h);
}

LoginPage::LoginPage(QWidget* parent)
    : LoginBackground(parent)
{
    setObjectName(QStringLiteral("LoginPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the canvas grow with the viewport, so that the equal stretches above and below the card
    // centre it; in a lower window the page scrolls instead.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    root->addWidget(m_scroll);
    auto* canvas = new QWidget;
    canvas->setAttribute(Qt::WA_TranslucentBackground);
    // setWidget() takes ownership of the canvas and turns its auto-fill on, so the call that turns
    // it off has to come after this one; placed earlier it would be undone.
    m_scroll->setWidget(canvas);
    // The scroll area fills the widget it is given; the backdrop must show through.
    canvas->setAutoFillBackground(false);
    auto* centre = new QVBoxLayout(canvas);
    centre->setContentsMargins(24, 32, 24, 32);
    centre->addStretch(1);

    auto* card = new FrostedCard(28, canvas);
    // 420 + 2 * 36 = 492; the column's side margins of 36 take the extra again, which leaves
    // kColumnWidth for the fields.
    card->setFixedWidth(kColumnWidth + 2 * 36);
    centre->addWidget(card, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(36, 34, 36, 26);
    col->setSpacing(0);

    auto* tile = new AppIconTile(card);
    col->addWidget(tile, 0, Qt::AlignHCenter);
    col->addSpacing(14);
    auto* logo = new AppLogo(28, card);
    col->addWidget(logo, 0, Qt::AlignHCenter);
    col->addSpacing(6);
    m_tagline = plainLabel(card);
    m_tagline->setAlignment(Qt::AlignCenter);
    col->addWidget(m_tagline);
    col->addSpacing(26);

    m_account = new AuthTextField({QStringLiteral("手机号 / 安全邮箱"), QStringLiteral("请输入手机号或安全邮箱"), "person_outline", false,
                                   AuthTextField::Keyboard::Email, nullptr},
                                  card);
    m_account->setObjectName(QStringLiteral("accountField"));
    col->addWidget(m_account);
    col->addSpacing(14);
    m_eye = new IconButton("visibility_off", 32, 18);
    m_eye->setObjectName(QStringLiteral("eyeButton"));
    m_eye->setPressedScale(0.82);
    m_password = new AuthTextField({QStringLiteral("密码"), QStringLiteral("请输入密码"), "lock_outline", true,
                                    AuthTextField::Keyboard::Text, m_eye},
                                   card);
    m_password->setObjectName(QStringLiteral("passwordField"));
    connect(m_eye, &QAbstractButton::clicked, this, &LoginPage::toggleShowPassword);
    // Enter in the account field goes on to the password; in the password, the last field, it
    // submits as the button does.
    connect(m_account->edit(), &QLineEdit::returnPressed, this, [this] { m_password->edit()->setFocus(Qt::TabFocusReason); });
    connect(m_password->edit(), &QLineEdit::returnPressed, this, &LoginPage::submit);
    col->addWidget(m_password);
    col->addSpacing(12);

    auto* row = new QHBoxLayout;
    m_remember = new SignInCheckBox(QStringLiteral("自动登录并记住密码"), card);
    m_remember->setObjectName(QStringLiteral("rememberBox"));
    m_remember->setCursor(Qt::PointingHandCursor);
    m_forgot = new TextLink(QStringLiteral("忘记密码？"), 13, card);
    m_forgot->setObjectName(QStringLiteral("forgotLink"));
    connect(m_forgot, &QAbstractButton::clicked, this, &LoginPage::openForgotPassword);
    row->addWidget(m_remember);
    row->addStretch(1);
    row->addWidget(m_forgot);
    col->addLayout(row);
    col->addSpacing(20);

    m_submit = new SubmitButton(QStringLiteral("立即进入"), card);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    connect(m_submit, &SubmitButton::activated, this, &LoginPage::submit);
    col->addWidget(m_submit);
    col->addSpacing(24);

    m_divider = plainLabel(card);
    m_divider->setAlignment(Qt::AlignCenter);
    auto* dividerRow = new QHBoxLayout;
    auto line = [card]() {
        auto* f = new QFrame(card);
        f->setFrameShape(QFrame::HLine);
        // refresh() finds both lines by this name to colour them, so the name has to be the same
        // there.
        f->setObjectName(QStringLiteral("loginDividerLine"));
        return f;
    };
    QFrame* lineBefore = line();
    QFrame* lineAfter = line();
    dividerRow->addWidget(lineBefore, 1);
    dividerRow->addSpacing(10);
    dividerRow->addWidget(m_divider);
    dividerRow->addSpacing(10);
    dividerRow->addWidget(lineAfter, 1);
    col->addLayout(dividerRow);
    col->addSpacing(16);

    // A button is created only for a provider reported as available. Otherwise m_wechat or m_apple
    // stays null, also in the entrance group below, and callers of wechatButton() and
    // appleButton() have to test for it.
    const LoginProviderAvailability providers = loginProviderAvailability();
    auto* providerRow = new QHBoxLayout;
    providerRow->setSpacing(16);
    providerRow->addStretch(1);
    if (providers.wechat) {
        m_wechat = new WechatLoginButton(240, card);
        providerRow->addWidget(m_wechat);
    }
    if (providers.apple) {
        m_apple = new AppleSignInButton(240, card);
        providerRow->addWidget(m_apple);
    }
    providerRow->addStretch(1);
    col->addLayout(providerRow);
    col->addSpacing(22);

    auto* registerRow = new QHBoxLayout;
    registerRow->setSpacing(2);
    m_noAccount = plainLabel(card);
    m_register = new TextLink(QStringLiteral("立即注册"), 13, card);
    m_register->setObjectName(QStringLiteral("registerLink"));
    connect(m_register, &QAbstractButton::clicked, this, &LoginPage::openRegistration);
    registerRow->addStretch(1);
    registerRow->addWidget(m_noAccount);
    registerRow->addWidget(m_register);
    registerRow->addStretch(1);
    col->addLayout(registerRow);
    col->addSpacing(10);

    auto* version = new VersionButton(card);
    version->setObjectName(QStringLiteral("versionButton"));
    // The member has the base type because VersionButton is known only in this source file.
    // refresh() casts it back, which holds as long as nothing but a VersionButton is stored here.
    m_version = version;
    connect(version, &QAbstractButton::clicked, this, [this] {
        if (hooks().checkInteractive)
            hooks().checkInteractive(this);
    });
    col->addWidget(version, 0, Qt::AlignHCenter);

    // The items fade and slide in one after another when the page opens (100 to 600 ms). The first
    // frame shows the backdrop and the card; each item paints from its own start on.
    m_entrance = new EntranceCascade({{tile, logo, m_tagline},
                                      {m_account},
                                      {m_password},
                                      {m_remember, m_forgot},
                                      {m_submit},
                                      {lineBefore, m_divider, lineAfter},
                                      {m_wechat, m_apple},
                                      {m_noAccount, m_register},
                                      {version}},
                                     EntranceCascade::Timing{}, this);
    if (hooks().updateAvailable)
        connect(hooks().updateAvailable, &ChangeNotifier::changed, this, [this] { refresh(); });

    // Pre-filled from the stored account: phone first, then e-mail; the password if remembered.
    // After a session ended in this run: that account.
    if (const auto& user = AuthService::currentUser())
        m_account->setText(user->phone.isEmpty() ? user->email : user->phone);
    else
        m_account->setText(Session::lastAccount());
    // Needs the account text set above: a page that opens with an account starts ticked, one with
    // an empty field starts unticked.
    m_remember->setChecked(!m_account->text().isEmpty());
    // Where nothing can keep a password safely, remembering it is off, and the box says why.
    if (!AuthService::canRememberPassword()) {
        // Disabling alone would not be enough: a box that stays ticked would still make
        // rememberMe() true and submit() would pass that on.
        m_remember->setChecked(false);
        m_remember->setEnabled(false);
    }
    QPointer<LoginPage> self(this);
    AuthService::readRememberedLogin([self](std::optional<RememberedLogin> remembered) {
        // The answer may find the page closed or the user already typing, so it is dropped if the
        // page is gone and never replaces text in the password field.
        if (self && remembered && self->m_password->text().isEmpty())
            self->m_password->setText(remembered->password);
    });

    // Has to follow the creation of all the widgets above, because refresh() uses them without
    // null checks.
    refresh();
    // The background update check (at most once per run); the shell's hook holds it until the
    // window's first frame.
    QTimer::singleShot(0, this, [] {
        // The hook is looked up when the timer fires, after control is back in the event loop, and
        // not while the page is being built. With the page as the timer's context, nothing runs if
        // the page is destroyed first.
        if (hooks().checkOnce)
            hooks().checkOnce();
    });
}

LoginPage::~LoginPage() = default;

void LoginPage::showEvent(QShowEvent* event)
{
    LoginBackground::showEvent(event);
    m_entrance->start();
}

QAbstractButton* LoginPage::versionButton() const { return m_version; }

bool LoginPage::rememberMe() const { return m_remember->isChecked(); }

QString LoginPage::versionText() const
{
    return QStringLiteral("v") + AppVersion::current().version();
}

bool LoginPage::updateBadgeShown() const
{
    // Without a notifier there is no badge. The hooks hold a plain pointer, so the notifier has to
    // live as long as any page can ask for it.
    return hooks().updateAvailable && hooks().updateAvailable->value();
}

void LoginPage::refresh()
{
    LoginBackground::refresh();
    const ThemeTokens& t = ThemeTokens::current();
    auto style = [&t](QLabel* l, double size, bool muted, int weight = 400) {
        l->setFont(t.bodyFont(size, weight));
        setInk(l, muted ? t.textMuted : t.text);
    };
    style(m_tagline, 14, true);
    m_tagline->setText(localizeText(QStringLiteral("智能投资伙伴")));
    style(m_divider, 12, true);
    m_divider->setText(localizeText(QStringLiteral("其他登录方式")));
    style(m_noAccount, 13, true);
    m_noAccount->setText(localizeText(QStringLiteral("还没有账号？")));
    for (auto* f : findChildren<QFrame*>(QStringLiteral("loginDividerLine")))
        setInk(f, t.border);
    m_remember->setToolTip(AuthService::canRememberPassword() ? QString() : AuthService::rememberPasswordUnavailableText());
    // The icon shows the present state while the tooltip names what a click will do: with the
    // password visible, an open eye and "隐藏密码". NewPasswordFields chooses its icons the other way
    // round.
    m_eye->setIcon(m_showPassword ? MaterialIconName("visibility") : MaterialIconName("visibility_off"));
    m_eye->setToolTip(localizeText(m_showPassword ? QStringLiteral("隐藏密码") : QStringLiteral("显示密码")));
    auto* version = static_cast<VersionButton*>(m_version);
    version->setFont(t.bodyFont(12));
    version->setText(versionText());
    version->badge = updateBadgeShown();
    // The badge is a plain field that announces nothing. It changes sizeHint(), so the layout has
    // to be told as well as the button repainted.
    version->updateGeometry();
    version->update();
}

void LoginPage::toggleShowPassword()
{
    m_showPassword = !m_showPassword;
    m_password->setObscure(!m_showPassword);
    refresh();
}

void LoginPage::submit()
{
    if (m_submitting)
        return;
    const QString account = m_account->text().trimmed();
    // Spaces at the ends are dropped before the check and the request, as NewPasswordFields does
    // when a password is set, so both lead to the same string.
    const QString password = m_password->text().trimmed();
    if (auto problem = loginInputProblem(account, password)) {
        showToast(ToastKind::Info, *problem);
        return;
    }
    // The flag is what stops a second request, since Return in the password field calls submit()
    // without going through the button. It is set before the call so that even an answer given at
    // once finds it set and can clear it.
    m_submitting = true;
    m_submit->setBusy(true);
    QPointer<LoginPage> self(this);
    AuthService::loginWithPassword(account, password, m_remember->isChecked(), [self](std::optional<QString> token) {
        // A page closed meanwhile ignores the answer.
        if (!self)
            return;
        // The page is made usable again for every answer, so a failed sign-in can be repeated with
        // the fields as they are. Navigation comes last because it replaces the pages, and self is
        // not used after it. An empty token counts as no sign-in.
        self->m_submitting = false;
        self->m_submit->setBusy(false);
        if (token && !token->isEmpty())
            PageNavigator::resetToHome();
    });
}

void LoginPage::openForgotPassword()
{
    showForgotPasswordDialog(this);
}

void LoginPage::openRegistration()
{
    PageNavigator::push(new RegisterPage);
}

} // namespace tavo
