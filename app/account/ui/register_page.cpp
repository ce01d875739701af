/*
 * Builds the sign-up form in code and drives it. The constructor lays out a scrollable card with
 * two stacked sections, phone or e-mail, above shared password, agreement and submit controls.
 * Clicks lead to sendCode(), which checks the address and lets the code button mail it, or to
 * submit(), which gathers the fields, has them checked and hands them to AuthService. m_tab
 * decides which section counts, m_submitting blocks a second request, and the shared countdown
 * drives both the code button and the note. Texts and colours are set in refresh(), which runs
 * again after tab, eye and countdown changes.
 */
#include "account/ui/register_page.h"

#include "account/auth_service.h"
#include "account/sign_in_checks.h"
#include "account/ui/auth_text_field.h"
#include "account/ui/code_send_button.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/frosted_card.h"
#include "account/ui/sign_in_controls.h"
#include "base/ui_presenter.h"
#include "config/site_settings.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/app_logo.h"
#include "widgets/ui/in_app_web_page.h"
#include "widgets/ui/page_navigator.h"
#include "widgets/ui/segmented_tabs.h"
#include "widgets/ui/shake_on_error.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavo {

// The widget members have no initial value, and refresh() dereferences them, so it may run only
// once the whole form exists. The countdown comes first, in the initialiser list, because the code
// button takes it as an argument.
RegisterPage::RegisterPage(QWidget* parent)
    : LoginBackground(parent), m_countdown(new CodeCountdown(this))
{
    setObjectName(QStringLiteral("RegisterPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 12, 16, 0);
    m_back = new IconButton("arrow_back", 40, 20, this);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setFilled(true);
    // A callable instead of a fixed colour: the theme is read when the button asks for its ink, so
    // the value is not frozen at construction.
    m_back->setInk([] { return ThemeTokens::current().text; });
    connect(m_back, &QAbstractButton::clicked, this, &RegisterPage::close);
    bar->addWidget(m_back);
    bar->addStretch(1);
    root->addLayout(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    root->addWidget(scroll, 1);
    auto* canvas = new QWidget;
    canvas->setAttribute(Qt::WA_TranslucentBackground);
    scroll->setWidget(canvas);
    // The scroll area fills the widget it is given; the backdrop must show through.
    canvas->setAutoFillBackground(false);
    auto* centre = new QVBoxLayout(canvas);
    centre->setContentsMargins(24, 8, 24, 32);
    centre->addStretch(1);
    auto* card = new FrostedCard(28, canvas);
    // The width includes the column's 32 px side margins set below: 440 + 2 * 32 = 504, which
    // leaves 440 for the fields. Change the margins and this sum together.
    card->setFixedWidth(kCardWidth + 2 * 32);
    centre->addWidget(card, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(32, 30, 32, 28);
    col->setSpacing(0);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    m_join = plainLabel(card);
    // The stretches on both sides centre the words and the logo as one group; the 6 px spacing
    // belongs to that group.
    titleRow->addStretch(1);
    titleRow->addWidget(m_join);
    titleRow->addWidget(new AppLogo(26, card));
    titleRow->addStretch(1);
    col->addLayout(titleRow);
    col->addSpacing(8);
    m_subtitle = plainLabel(card);
    m_subtitle->setAlignment(Qt::AlignCenter);
    col->addWidget(m_subtitle);
    col->addSpacing(22);

    SegmentedTabs::Options tabOptions;
    // The values 0 and 1 are used as they are: setTab() passes them to the stacked widget as page
    // index, and submit() takes 1 to mean e-mail. They must keep matching the order in which the
    // pages are added to m_sections.
    tabOptions.options = {{0, QStringLiteral("手机号注册")}, {1, QStringLiteral("注册邮箱")}};
    tabOptions.selected = 0;
    tabOptions.height = 40;
    tabOptions.fontSize = 14;
    // setTab() also calls setSelected() on these tabs. Should that report back here, the second
    // call finds m_tab already updated and returns, so the two cannot chase each other.
    tabOptions.onChanged = [this](const QVariant& v) { setTab(v.toInt()); };
    m_tabs = new SegmentedTabs(tabOptions, card);
    m_tabs->setObjectName(QStringLiteral("registerTabs"));
    col->addWidget(m_tabs);
    col->addSpacing(18);

    m_sections = new QStackedWidget(card);
    auto* phoneTab = new QWidget;
    auto* phoneCol = new QVBoxLayout(phoneTab);
    phoneCol->setContentsMargins(0, 0, 0, 0);
    m_phone = new AuthTextField({QStringLiteral("手机号"), QStringLiteral("请输入常用手机号"), "phone_android", false,
                                 AuthTextField::Keyboard::Phone, nullptr},
                                phoneTab);
    m_phone->setObjectName(QStringLiteral("phoneField"));
    phoneCol->addWidget(m_phone);
    // A stacked widget is as tall as its tallest page, here the e-mail one. The stretch takes up
    // the spare height and keeps the single phone field at the top.
    phoneCol->addStretch(1);
    auto* emailTab = new QWidget;
    auto* emailCol = new QVBoxLayout(emailTab);
    emailCol->setContentsMargins(0, 0, 0, 0);
    emailCol->setSpacing(12);
    m_email = new AuthTextField({QStringLiteral("注册邮箱"), QStringLiteral("请输入您的常用邮箱"), "mail_outline", false,
                                 AuthTextField::Keyboard::Email, nullptr},
                                emailTab);
    m_email->setObjectName(QStringLiteral("emailField"));
    emailCol->addWidget(m_email);
    auto* codeRow = new QHBoxLayout;
    codeRow->setSpacing(10);
    m_code = new AuthTextField({QStringLiteral("邮箱验证码"), QStringLiteral("6 位数字"), "shield", false,
                                AuthTextField::Keyboard::Digits, nullptr},
                               emailTab);
    m_code->setObjectName(QStringLiteral("codeField"));
    m_codeButton = new CodeSendButton(m_countdown, emailTab);
    m_codeButton->setObjectName(QStringLiteral("codeButton"));
    connect(m_codeButton, &CodeSendButton::sendRequested, this, &RegisterPage::sendCode);
    // Each change of the countdown refreshes the page, which is how the note below appears when
    // counting starts and goes when it ends.
    connect(m_countdown, &CodeCountdown::changed, this, &RegisterPage::refresh);
    codeRow->addWidget(m_code, 1);
    codeRow->addWidget(m_codeButton);
    emailCol->addLayout(codeRow);
    m_note = plainLabel(emailTab);
    m_note->setObjectName(QStringLiteral("countdownNote"));
    m_note->setWordWrap(true);
    emailCol->addWidget(m_note);
    m_sections->addWidget(phoneTab);
    m_sections->addWidget(emailTab);
    col->addWidget(m_sections);
    col->addSpacing(12);

    // Made before the password field because the field takes it among its options.
    m_eye = new IconButton("visibility_off", 32, 18);
    m_eye->setObjectName(QStringLiteral("eyeButton"));
    m_password = new AuthTextField({QStringLiteral("设置密码"), QStringLiteral("密码长度至少为 6 位"), "lock_outline", true,
                                    AuthTextField::Keyboard::Text, m_eye},
                                   card);
    m_password->setObjectName(QStringLiteral("passwordField"));
    // One eye rules both password fields, so they are never shown and hidden separately. m_confirm
    // is assigned further down; using it here is fine because the lambda runs on a click, after
    // construction.
    connect(m_eye, &QAbstractButton::clicked, this, [this] {
        m_showPassword = !m_showPassword;
        m_password->setObscure(!m_showPassword);
        m_confirm->setObscure(!m_showPassword);
        refresh();
    });
    col->addWidget(m_password);
    col->addSpacing(12);
    m_confirm = new AuthTextField({QStringLiteral("确认密码"), QStringLiteral("请再次输入密码进行确认"), "lock_clock", true,
                                   AuthTextField::Keyboard::Text, nullptr},
                                  card);
    m_confirm->setObjectName(QStringLiteral("confirmField"));
    // Enter in the last field submits as the button does.
    connect(m_confirm->edit(), &QLineEdit::returnPressed, this, &RegisterPage::submit);
    col->addWidget(m_confirm);
    col->addSpacing(14);

    auto* agreementRow = new QWidget;
    auto* agreementLayout = new QHBoxLayout(agreementRow);
    agreementLayout->setContentsMargins(0, 0, 0, 0);
    agreementLayout->setSpacing(2);
    m_agreement = new SignInCheckBox(QString(), agreementRow);
    m_agreement->setObjectName(QStringLiteral("agreementBox"));
    m_agreement->setCursor(Qt::PointingHandCursor);
    m_agreeText = plainLabel(agreementRow);
    m_agreementLink = new TextLink(QStringLiteral("《用户服务协议》"), 12.5, agreementRow);
    m_agreementLink->setObjectName(QStringLiteral("agreementLink"));
    m_andText = plainLabel(agreementRow);
    m_privacyLink = new TextLink(QStringLiteral("《隐私政策》"), 12.5, agreementRow);
    m_privacyLink->setObjectName(QStringLiteral("privacyLink"));
    connect(m_agreementLink, &QAbstractButton::clicked, this, [] {
        openInAppWebPage(SiteSettings::current().agreementUrl(), localizeText(QStringLiteral("用户服务协议")));
    });
    connect(m_privacyLink, &QAbstractButton::clicked, this, [] {
        openInAppWebPage(SiteSettings::current().privacyUrl(), localizeText(QStringLiteral("隐私政策")));
    });
    agreementLayout->addWidget(m_agreement);
    agreementLayout->addWidget(m_agreeText);
    agreementLayout->addWidget(m_agreementLink);
    agreementLayout->addWidget(m_andText);
    agreementLayout->addWidget(m_privacyLink);
    agreementLayout->addStretch(1);
    // The wrapper holds the agreement row alone, so submit() can shake that line without moving
    // the rest of the card.
    m_shake = new ShakeOnError(agreementRow, 10, 5, 380, card);
    col->addWidget(m_shake);
    col->addSpacing(20);

    m_submit = new SubmitButton(QStringLiteral("完成注册并进入"), card);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    connect(m_submit, &SubmitButton::activated, this, &RegisterPage::submit);
    col->addWidget(m_submit);

    // The plain labels were created without text; this first refresh fills them and sets the eye's
    // icon and the note's visibility.
    refresh();
}

// The countdown is a child object and outlives this destructor's body; the base class deletes it
// later. Stopping it here means no tick reaches refresh() once the page's own part is gone.
RegisterPage::~RegisterPage()
{
    m_countdown->stop();
}

void RegisterPage::close()
{
    PageNavigator::pop(this);
}

// These are defined here and not in the header because they need the complete button and countdown
// types, which the header just forward declares.
QString RegisterPage::codeButtonText() const { return m_codeButton->labelText(); }
bool RegisterPage::codeButtonEnabled() const { return m_codeButton->isUsable(); }
int RegisterPage::countdownSeconds() const { return m_countdown->secondsLeft(); }
bool RegisterPage::isSendingCode() const { return m_codeButton->isSending(); }
QAbstractButton* RegisterPage::codeButton() const { return m_codeButton; }

// Switching keeps what was typed in the other section; nothing is cleared, and submit() sorts out
// later which values go along. A running countdown carries on too.
void RegisterPage::setTab(int tab)
{
    if (tab == m_tab)
        return;
    // Stored before the tabs are told, so that the check above already sees the new value if they
    // call back.
    m_tab = tab;
    m_tabs->setSelected(tab);
    m_sections->setCurrentIndex(tab);
    refresh();
}

void RegisterPage::sendCode()
{
    // The method is public and can be called without a click, so the button's own state is tested
    // again: an unusable button means no mail.
    if (!codeButtonEnabled())
        return;
    const QString email = m_email->text().trimmed();
    if (auto problem = registerEmailProblem(email)) {
        showToast(ToastKind::Info, *problem);
        return;
    }
    // The second argument names the purpose of the code; the reset and the binding dialogs pass
    // other values to the same call.
    m_codeButton->mailCode(email, QStringLiteral("register"));
}

// Reached from the button and from Enter in the confirmation field. The flag, and not the button's
// look, keeps a second request from starting while one is open.
void RegisterPage::submit()
{
    if (m_submitting)
        return;
    // Both sections are read, the hidden one included, and emailTab tells the check which one is
    // in use. The passwords are trimmed as well: " abc123 " is checked and sent as "abc123".
    RegistrationInput in;
    in.emailTab = m_tab == 1;
    in.agreementAccepted = m_agreement->isChecked();
    in.password = m_password->text().trimmed();
    in.confirmation = m_confirm->text().trimmed();
    in.email = m_email->text().trimmed();
    in.code = m_code->text().trimmed();
    in.phone = m_phone->text().trimmed();
    // The row shakes whenever the box is unticked, whatever the toast says. Nothing has been
    // locked yet, so returning here needs no cleaning up.
    if (auto problem = registrationProblem(in)) {
        if (!in.agreementAccepted)
            m_shake->shake();
        showToast(ToastKind::Info, *problem);
        return;
    }
    // Only the visible tab's fields are sent.
    const QString code = in.emailTab ? in.code : QString();
    // With the e-mail tab open the request carries code and address and an empty phone; with the
    // phone tab open it carries the phone and two empty strings, even if an address was typed
    // earlier.
    const QString email = in.emailTab ? in.email : QString();
    const QString phone = in.emailTab ? QString() : in.phone;
    // Locked before the request starts. If it were set afterwards, an answer arriving at once
    // would be overwritten and the page would stay locked.
    m_submitting = true;
    m_submit->setBusy(true);
    QPointer<RegisterPage> self(this);
    AuthService::registerAccount(code, email, in.password, phone, [self](bool registered) {
        // A page closed meanwhile ignores the answer; the session is set all the same.
        if (!self)
            return;
        // Unlocked first, on success and failure alike. After a failure the page stays with its
        // input for another try; after a success resetToHome() comes last, since the page may not
        // survive it and must not be touched afterwards.
        self->m_submitting = false;
        self->m_submit->setBusy(false);
        if (registered) {
            showToast(ToastKind::Info, QStringLiteral("注册成功，已自动登录"));
            PageNavigator::resetToHome();
        }
    });
}

// Safe to repeat at any time after construction: it derives everything from the theme, the
// language, the countdown and m_showPassword, and changes no input.
void RegisterPage::refresh()
{
    LoginBackground::refresh();
    const ThemeTokens& t = ThemeTokens::current();
    auto style = [&t](QLabel* l, double size, const QColor& ink, int weight = 400) {
        l->setFont(t.bodyFont(size, weight));
        setInk(l, ink);
    };
    style(m_join, 24, t.text, 700);
    // Replaces the body font that style() has just set; from that call the heading keeps the ink
    // alone.
    m_join->setFont(t.titleFont(24, 700));
    m_join->setText(localizeText(QStringLiteral("加入 ")));
    style(m_subtitle, 14, t.textMuted);
    m_subtitle->setText(localizeText(QStringLiteral("开启您的智能投资与量化分析之旅")));
    style(m_note, 12, t.textMuted);
    m_note->setText(QStringLiteral("ⓘ ") + localizeText(QStringLiteral("验证码已发至邮箱，若未收到请检查垃圾箱或拦截邮件")));
    // The text is set each time, but it claims that a code was sent, so it shows only while the
    // countdown runs.
    m_note->setVisible(m_countdown->isCounting());
    style(m_agreeText, 12.5, t.textMuted);
    m_agreeText->setText(localizeText(QStringLiteral("我已阅读并同意")));
    style(m_andText, 12.5, t.textMuted);
    m_andText->setText(localizeText(QStringLiteral("与")));
    // The icon shows the present state, the tooltip what a click will do: with passwords visible
    // it is the open eye and "hide password".
    m_eye->setIcon(m_showPassword ? MaterialIconName("visibility") : MaterialIconName("visibility_off"));
    m_eye->setToolTip(localizeText(m_showPassword ? QStringLiteral("隐藏密码") : QStringLiteral("显示密码")));
    m_back->setToolTip(localizeText(QStringLiteral("返回")));
}

} // namespace tavo
