/*
 * Lays out the manual verification dialog and offers the support address by label, clipboard and
 * letter. The constructor creates the widgets, and refreshContent() gives them localized text,
 * fonts and colours, so it can run again for another language or theme. All three ways read the
 * address through supportEmailAddress(), which asks the site settings at that moment. Writing a
 * letter falls back to copying when the mail program cannot be opened.
 */
#include "account/ui/support_verification_sheet.h"

#include "account/ui/account_notice_box.h"
#include "account/ui/sign_in_controls.h"
#include "base/ui_presenter.h"
#include "config/site_settings.h"
#include "platform/url_launcher.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/dialog_header.h"
#include "widgets/ui/frosted_card.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/material_icon_label.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavo {

namespace {
const char16_t* const kNeededLines[] = {u"1. 账号注册手机号或用户名", u"2. 常用登录设备型号或大致注册时间"};

// toast is the simplified Chinese text and is converted here, while the address goes to the
// clipboard unconverted.
void copySupportAddress(const QString& toast)
{
    QGuiApplication::clipboard()->setText(supportEmailAddress());
    showToast(ToastKind::Success, localizeText(toast));
}
} // namespace

QString supportEmailAddress()
{
    return SiteSettings::current().helpEmail;
}

QUrl supportVerificationMailto()
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // A mailto URL has no host; the recipient is its path.
    url.setPath(supportEmailAddress());
    const QString body = localizeText(QStringLiteral("账号注册手机号：")) + QLatin1Char('\n')
                         + localizeText(QStringLiteral("常用登录设备/大致注册时间：")) + QLatin1Char('\n')
                         + localizeText(QStringLiteral("核验补充说明：")) + QLatin1Char('\n');
    // Each value percent-encoded whole: a "+" or "&" in a text stays text.
    const QByteArray query = "subject=" + QUrl::toPercentEncoding(localizeText(QStringLiteral("【Tavo量化】申请人工核验重置密码")))
                             + "&body=" + QUrl::toPercentEncoding(body);
    // Percent-encoding leaves plain ASCII, so fromLatin1() loses nothing. StrictMode takes the
    // query as already encoded: the line breaks of the body stay %0A.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

SupportVerificationSheet::SupportVerificationSheet(QWidget* context)
    : AccountCardDialog(context, Frame{QStringLiteral("SupportVerificationSheet"), QStringLiteral("SupportModal"), 0.6, kWidth,
                                       0.9, "support_agent", {}, QStringLiteral("人工客服核验重置")})
{
    header()->setSubtitle(QStringLiteral("保障您的账号与资产安全"));
    m_intro = plainLabel(nullptr);
    m_intro->setWordWrap(true);
    body()->addWidget(m_intro);

    m_needed = new AccountNoticeBox("verified_user", {});
    for (const char16_t* line : kNeededLines) {
        QLabel* l = plainLabel(nullptr);
        l->setWordWrap(true);
        // The source text stays with the label, so a refresh converts from the original and not
        // from an already converted text.
        l->setProperty("simplified", QString::fromUtf16(line));
        m_needed->extra()->addWidget(l);
        m_neededLines << l;
    }
    body()->addWidget(m_needed);

    auto* addressRow = new QHBoxLayout;
    addressRow->setSpacing(10);
    auto* envelope = new MaterialIconLabel("email", 22);
    envelope->setObjectName(QStringLiteral("addressIcon"));
    addressRow->addWidget(envelope);
    auto* addressCol = new QVBoxLayout;
    addressCol->setSpacing(2);
    m_address = plainLabel(nullptr);
    m_address->setObjectName(QStringLiteral("supportAddress"));
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_caption = plainLabel(nullptr);
    addressCol->addWidget(m_address);
    addressCol->addWidget(m_caption);
    addressRow->addLayout(addressCol, 1);
    auto small = [](const QString& label, std::function<void()> pressed) {
        GradientButton::Options o;
        o.label = label;
        o.outlined = true;
        o.height = 32;
        o.labelSize = 13;
        o.onPressed = std::move(pressed);
        return new GradientButton(o);
    };
    m_copy = small(QStringLiteral("复制"), [this] { copyAddress(); });
    m_copy->setObjectName(QStringLiteral("copyButton"));
    m_write = small(QStringLiteral("写信"), [this] { writeLetter(); });
    m_write->setObjectName(QStringLiteral("writeButton"));
    addressRow->addWidget(m_copy);
    addressRow->addWidget(m_write);
    // Until this call the row has no parent widget, nor do the labels and buttons in it; joining
    // the body gives them one.
    body()->addLayout(addressRow);
    body()->addSpacing(4);

    GradientButton::Options ack;
    ack.label = QStringLiteral("我知道了");
    ack.height = 46;
    ack.labelSize = 15;
    ack.onPressed = [this] { closeWithResult(QDialog::Accepted); };
    m_ack = new GradientButton(ack);
    m_ack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_ack->setObjectName(QStringLiteral("acknowledgeButton"));
    body()->addWidget(m_ack);
    // Last, because refreshContent() writes through the widget pointers, which have no value
    // before the lines above set them.
    refresh();
}

// Kept out of the header, where GradientButton is only declared and its conversion to
// QAbstractButton would not compile.
QAbstractButton* SupportVerificationSheet::copyButton() const { return m_copy; }
QAbstractButton* SupportVerificationSheet::writeButton() const { return m_write; }
QAbstractButton* SupportVerificationSheet::acknowledgeButton() const { return m_ack; }

void SupportVerificationSheet::copyAddress()
{
    copySupportAddress(QStringLiteral("官方客服邮箱已复制"));
}

void SupportVerificationSheet::writeLetter()
{
    // Whoever cannot open the letter can still reach the team: the address goes to the clipboard.
    const QUrl url = supportVerificationMailto();
    UrlLauncher& launcher = UrlLauncher::current();
    // The order counts: launch() is not tried when canLaunch() refuses the URL, and a launch()
    // that returns false also ends in the copy below.
    if (launcher.canLaunch(url) && launcher.launch(url))
        return;
    copySupportAddress(QStringLiteral("客服邮箱已复制"));
}

void SupportVerificationSheet::refreshContent()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_intro->setFont(t.bodyFont(13.5));
    setInk(m_intro, t.text);
    m_intro->setText(localizeText(
        QStringLiteral("若您的账户未绑定安全邮箱或无法登录邮箱收取验证码，可通过官方人工核验通道申请重置密码。")));
    m_needed->setTitle(localizeText(QStringLiteral("请提供以下信息协助核验：")));
    // The content is the title and the lines in extra(), so the box's own text stays empty.
    m_needed->setText(QString());
    for (QLabel* l : std::as_const(m_neededLines)) {
        l->setFont(t.bodyFont(13));
        setInk(l, t.textMuted);
        l->setText(localizeText(l->property("simplified").toString()));
    }
    // The address is not converted: it must stay one the mail system knows.
    m_address->setFont(t.bodyFont(14.5, 700));
    setInk(m_address, t.text);
    m_address->setText(supportEmailAddress());
    m_caption->setFont(t.bodyFont(12));
    setInk(m_caption, t.textMuted);
    m_caption->setText(localizeText(QStringLiteral("官方支持与核验通道")));
    // The icon has no member and is found by the object name set in the constructor; the two names
    // must stay the same, or the icon no longer gets the theme colour.
    if (auto* icon = findChild<MaterialIconLabel*>(QStringLiteral("addressIcon")))
        icon->setColor(t.primary);
}

SupportVerificationSheet* showSupportVerificationSheet(QWidget* context)
{
    auto* sheet = new SupportVerificationSheet(context);
    sheet->present();
    return sheet;
}

} // namespace tavo
