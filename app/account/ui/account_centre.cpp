/*
 * Builds the account centre: a card with the user's name, registration line and e-mail and
 * password entries, then the way to support and the agreement line. The constructor creates the
 * widgets and connections once; refreshContent() fills in text, fonts and colours, and runs again
 * on each refresh. A change of the user record refreshes the card and replays its fade-in, so the
 * fetch started at the end of construction reaches the screen by the same path as a bound e-mail
 * or a new password. Support and the legal texts open through the callbacks the caller passes in.
 */
#include "account/ui/account_centre.h"

#include "account/account_texts.h"
#include "account/auth_service.h"
#include "account/ui/account_dialogs.h"
#include "account/ui/sign_in_controls.h"
#include "account/ui/user_avatar.h"
#include "store/user_data.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/frosted_card.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/material_icon_label.h"
#include "widgets/ui/pressed_shrink.h"
#include "widgets/ui/thin_divider.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace tavo {

namespace {
// The glow is 4 pixels wider than the avatar, which leaves a rim of 2 pixels on each side.
constexpr int kAvatarSize = 58;
constexpr int kAvatarGlow = 62;

// The info card's panel: a faint tint of the scheme colour with a thin outline.
class InfoPanel : public QWidget {
public:
    explicit InfoPanel(QWidget* parent = nullptr) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(t.primary, t.dark ? 0.22 : 0.14), 1));
        p.setBrush(withOpacity(t.primary, t.dark ? 0.10 : 0.05));
        // The half-pixel inset centres the 1-pixel outline on whole pixels and keeps it inside the
        // widget; on the bare rectangle half of it would be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
};

// The soft round glow the avatar sits on.
class AvatarGlow : public QWidget {
public:
    explicit AvatarGlow(QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedSize(kAvatarGlow, kAvatarGlow);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient g(QRectF(rect()).center(), kAvatarGlow / 2.0);
        // Up to the first stop the colour stays at 0.30. With a radius of 31 the fade runs from
        // 23.25 to 31 pixels, and the avatar lies over the middle, so mostly the faint outer end
        // shows.
        g.setColorAt(0.75, withOpacity(t.primary, 0.30));
        g.setColorAt(1.0, withOpacity(t.primary, 0.0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QRectF(rect()));
    }
};

// One entry of the info card's last row: an icon, its text and a small forward chevron.
class AccountEntryButton : public QAbstractButton {
public:
    explicit AccountEntryButton(QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // Tab focus only: a mouse click does not leave the entry focused, so the highlight does
        // not linger after a click.
        setFocusPolicy(Qt::TabFocus);
        // Makes Qt repaint the button when the pointer enters or leaves, which the underMouse()
        // test in paintEvent() relies on.
        setAttribute(Qt::WA_Hover);
    }
    // Sets the whole look in one call and is repeated on each refresh, so the font follows the
    // theme. Text and font must be in place before updateGeometry(), because sizeHint() measures
    // both.
    void setEntry(MaterialIconName icon, const QString& text, const QColor& iconColor, const QColor& textColor)
    {
        m_icon = icon;
        m_iconColor = iconColor;
        m_textColor = textColor;
        setText(text);
        setAccessibleName(text);
        setFont(ThemeTokens::current().bodyFont(13.5, 600));
        updateGeometry();
        update();
    }
    MaterialIconName icon() const { return m_icon; }
    QColor iconColor() const { return m_iconColor; }
    QColor textColor() const { return m_textColor; }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(font());
        // Has to match the positions in paintEvent(): icon 18, gap 6, text, gap 2, chevron 16, and
        // 6 pixels of margin at each end. A text 80 wide gives 134; the chevron is then drawn from
        // 112 to 128, leaving 6 on the right.
        return {int(std::ceil(18 + 6 + fm.horizontalAdvance(text()) + 2 + 16 + 12)), 34};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Comes before all drawing, so the pressed state covers the highlight, icons and text
        // together.
        shrinkWhilePressed(p, *this, isDown(), 0.96);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (underMouse() || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(t.primary, 0.08));
            p.drawRoundedRect(r, 10, 10);
        }
        const qreal cy = height() / 2.0;
        paintMaterialIcon(p, QRectF(6, cy - 9, 18, 18), m_icon, m_iconColor);
        const QFontMetricsF fm(font());
        const qreal textW = fm.horizontalAdvance(text());
        p.setFont(font());
        p.setPen(m_textColor);
        p.drawText(QRectF(30, 0, textW + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        paintMaterialIcon(p, QRectF(30 + textW + 2, cy - 8, 16, 16), "chevron_right", withOpacity(m_textColor, 0.6));
    }

private:
    MaterialIconName m_icon;
    QColor m_iconColor;
    QColor m_textColor;
};

// "意见与工单反馈": a circular support icon, the title and subtitle, and a filled "去反馈"; one tap target.
class FeedbackEntryButton : public QAbstractButton {
public:
    explicit FeedbackEntryButton(QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
        // Takes the full width of the dialog's body while the height stays at the 74 of
        // sizeHint().
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The texts are localised on each call, not stored, so a repaint is enough to show them in
    // another language.
    QString title() const { return localizeText(QStringLiteral("意见与工单反馈")); }
    QString subtitle() const { return localizeText(QStringLiteral("提交缺陷反馈、功能需求与体验建议")); }
    QString action() const { return localizeText(QStringLiteral("去反馈")); }
    QSize sizeHint() const override { return {420, 74}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        shrinkWhilePressed(p, *this, isDown(), 0.98);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Hovering strengthens both outline and fill; keyboard focus strengthens the outline only.
        p.setPen(QPen(withOpacity(t.primary, underMouse() || hasFocus() ? 0.35 : 0.16), 1));
        p.setBrush(withOpacity(t.primary, underMouse() ? 0.08 : (t.dark ? 0.06 : 0.035)));
        p.drawRoundedRect(r, 16, 16);
        const QRectF circle(16, height() / 2.0 - 21, 42, 42);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(t.primary, 0.14));
        p.drawEllipse(circle);
        paintMaterialIcon(p, circle.adjusted(10, 10, -10, -10), "support_agent", t.primary);

        const QFont actionFont = t.bodyFont(13, 700);
        const QFontMetricsF afm(actionFont);
        // The pill is measured first, with 14 pixels on each side of its text, because the title
        // and subtitle get only the width it leaves.
        const qreal actionW = afm.horizontalAdvance(action()) + 28;
        const QRectF pill(width() - 16 - actionW, height() / 2.0 - 15, actionW, 30);
        p.setBrush(t.primaryGradient.toLinearGradient(pill));
        p.drawRoundedRect(pill, 15, 15);
        p.setFont(actionFont);
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, action());

        const qreal left = circle.right() + 14;
        // At a width of 420 with a 67-pixel pill, the pill starts at 337 and the text at 72, so
        // 253 pixels remain after the 12-pixel gap. Longer text is cut with an ellipsis.
        const qreal textW = pill.left() - 12 - left;
        const QFont titleFont = t.bodyFont(15, 700);
        const QFont subFont = t.bodyFont(12.5);
        p.setFont(titleFont);
        p.setPen(t.text);
        // The title takes the 24 pixels above the subtitle's 22; together they are centred on the
        // button's height.
        p.drawText(QRectF(left, height() / 2.0 - 23, textW, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(titleFont).elidedText(title(), Qt::ElideRight, textW));
        p.setFont(subFont);
        p.setPen(t.textMuted);
        p.drawText(QRectF(left, height() / 2.0 + 1, textW, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(subFont).elidedText(subtitle(), Qt::ElideRight, textW));
    }
};
} // namespace

// Creates the widgets without their final text or colours, which refreshContent() supplies. The
// empty accent in the frame means the header icon uses the scheme colour.
AccountCenter::AccountCenter(QWidget* context, AccountCentreLinks links)
    : AccountCardDialog(context, Frame{QStringLiteral("AccountCenter"), QStringLiteral("Dismiss"), 0.6, kWidth, 0.9, "person",
                                       {}, QStringLiteral("个人中心"), 36, true}),
      m_links(std::move(links)), m_fadeAnimation(new QVariantAnimation(this))
{
    body()->setSpacing(16);
    // The info card.
    m_info = new InfoPanel;
    m_info->setObjectName(QStringLiteral("accountInfoCard"));
    auto* info = new QVBoxLayout(m_info);
    info->setContentsMargins(18, 16, 14, 12);
    info->setSpacing(6);
    auto* who = new QHBoxLayout;
    who->setSpacing(14);
    auto* glow = new AvatarGlow;
    m_avatar = new UserAvatar(kAvatarSize, glow);
    // The avatar is a plain child of the glow, in no layout, so it is centred by hand: (62 - 58) /
    // 2 puts it at 2, 2.
    m_avatar->move((kAvatarGlow - kAvatarSize) / 2, (kAvatarGlow - kAvatarSize) / 2);
    who->addWidget(glow);
    auto* names = new QVBoxLayout;
    names->setSpacing(3);
    // With the stretch below, this keeps the names centred beside the avatar, also when the
    // account line is hidden.
    names->addStretch(1);
    m_name = plainLabel(nullptr);
    m_name->setObjectName(QStringLiteral("displayName"));
    m_account = plainLabel(nullptr);
    m_account->setObjectName(QStringLiteral("accountLine"));
    names->addWidget(m_name);
    names->addWidget(m_account);
    names->addStretch(1);
    who->addLayout(names, 1);
    info->addLayout(who);
    info->addSpacing(4);
    info->addWidget(new ThinDivider);
    auto* registered = new QHBoxLayout;
    registered->setContentsMargins(4, 2, 0, 2);
    registered->setSpacing(8);
    m_historyIcon = new MaterialIconLabel("history", 16);
    registered->addWidget(m_historyIcon);
    m_registered = plainLabel(nullptr);
    m_registered->setObjectName(QStringLiteral("registrationLine"));
    registered->addWidget(m_registered, 1);
    info->addLayout(registered);
    info->addWidget(new ThinDivider);
    auto* entries = new QHBoxLayout;
    entries->setSpacing(8);
    m_emailEntry = new AccountEntryButton;
    m_emailEntry->setObjectName(QStringLiteral("securityEmailEntry"));
    connect(m_emailEntry, &QAbstractButton::clicked, this, [this] { showSecurityEmailDialog(this); });
    m_passwordEntry = new AccountEntryButton;
    m_passwordEntry->setObjectName(QStringLiteral("passwordEntry"));
    connect(m_passwordEntry, &QAbstractButton::clicked, this, [this] { showPasswordDialog(this); });
    entries->addWidget(m_emailEntry);
    entries->addStretch(1);
    entries->addWidget(m_passwordEntry);
    info->addLayout(entries);
    body()->addWidget(m_info);

    // The way to the support centre.
    m_feedback = new FeedbackEntryButton;
    m_feedback->setObjectName(QStringLiteral("feedbackEntry"));
    connect(m_feedback, &QAbstractButton::clicked, this, [this] {
        // A callback left empty makes the click do nothing.
        if (m_links.openSupportCenter)
            m_links.openSupportCenter(this);
    });
    body()->addWidget(m_feedback);

    // The agreement line.
    auto* agreement = new QHBoxLayout;
    // No spacing: the gaps around the links come from the spaces inside the prefix and "与" texts.
    agreement->setSpacing(0);
    m_agreePrefix = plainLabel(nullptr);
    m_agreeAnd = plainLabel(nullptr);
    m_disclaimer = new TextLink(QStringLiteral("免责声明"), 12.5);
    m_disclaimer->setObjectName(QStringLiteral("disclaimerLink"));
    m_disclaimer->setEmphasised(true);
    m_risk = new TextLink(QStringLiteral("风险提示"), 12.5);
    m_risk->setObjectName(QStringLiteral("riskNoticeLink"));
    m_risk->setEmphasised(true);
    // The number tells the callback which text to open: 0 is the disclaimer, 1 the risk notice.
    // The lambda copies it by name because a structured binding cannot be captured directly before
    // C++20.
    for (auto [link, document] : {std::pair{m_disclaimer, 0}, std::pair{m_risk, 1}})
        connect(link, &QAbstractButton::clicked, this, [this, document = document] {
            if (m_links.openLegalDocument)
                m_links.openLegalDocument(this, document);
        });
    agreement->addStretch(1);
    agreement->addWidget(m_agreePrefix);
    agreement->addWidget(m_disclaimer);
    agreement->addWidget(m_agreeAnd);
    agreement->addWidget(m_risk);
    agreement->addStretch(1);
    body()->addLayout(agreement);

    m_fadeAnimation->setDuration(kInfoFadeMs);
    m_fadeAnimation->setStartValue(0.0);
    m_fadeAnimation->setEndValue(1.0);
    // Between runs there is no effect on the card, hence the null test.
    connect(m_fadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (m_fade)
            m_fade->setOpacity(v.toDouble());
    });
    connect(m_fadeAnimation, &QVariantAnimation::finished, this, [this] {
        // Faded in: the card is drawn directly again.
        m_info->setGraphicsEffect(nullptr);
        // Removing the effect has deleted it, so the pointer must be cleared too; the next replay
        // finds null and makes a new one.
        m_fade = nullptr;
    });
    // Whatever changed the record (a bind, a password, the refresh below), the card shows it anew.
    connect(&UserData::userRevision(), &ChangeNotifier::changed, this, [this] {
        // The new text is set first, so the fade shows the new record and not the old one.
        refresh();
        replayInfoFade();
    });
    // Must follow the creation of all widgets, since refreshContent() uses them without null
    // tests. The connection above is made before the fetch below, so the record change that fetch
    // brings is not missed.
    refresh();
    replayInfoFade();
    // The record already held shows at once; the server's copy replaces it when it comes.
    AuthService::fetchUserInfo();
}

bool AccountCenter::infoFading() const
{
    return m_fadeAnimation->state() == QAbstractAnimation::Running;
}

// Restarts the fade from transparent, even in the middle of a run. stop() does not emit finished,
// so an interrupted run keeps its effect and the same one is reused here. The run counter includes
// interrupted runs.
void AccountCenter::replayInfoFade()
{
    ++m_fadeRuns;
    m_fadeAnimation->stop();
    if (!m_fade) {
        m_fade = new QGraphicsOpacityEffect(m_info);
        m_info->setGraphicsEffect(m_fade);
    }
    // Set before the start, so the card is not drawn once at its old opacity.
    m_fade->setOpacity(0);
    m_fadeAnimation->start();
}

// Runs from the base class's refresh(), for a restyle as well as a record change, so it sets every
// font, colour and text again and takes the user record afresh.
void AccountCenter::refreshContent()
{
    const ThemeTokens& t = ThemeTokens::current();
    const AccountCentreTexts texts = accountCentreTexts(AuthService::currentUser());
    m_name->setFont(t.titleFont(20, 700));
    setInk(m_name, t.text);
    m_name->setText(texts.displayName);
    m_account->setFont(t.bodyFont(12.5));
    setInk(m_account, t.textMuted);
    m_account->setText(texts.accountLine.value_or(QString()));
    // Without an account line the label is hidden, not just emptied, so it takes no room under the
    // name.
    m_account->setVisible(texts.accountLine.has_value());
    m_historyIcon->setColor(t.textMuted);
    m_registered->setFont(t.bodyFont(13));
    setInk(m_registered, t.textMuted);
    m_registered->setText(texts.registrationLine);
    // A missing e-mail is marked in amber; a bound one gets the green check.
    const QColor amber = t.warning;
    // The button class is private to this source, so the member has a base type; the cast holds
    // because the constructor creates exactly this class.
    static_cast<AccountEntryButton*>(m_emailEntry)
        ->setEntry(texts.emailBound ? MaterialIconName("mark_email_read") : MaterialIconName("mail_outline"), texts.securityEmailEntry,
                   texts.emailBound ? t.success : amber, texts.emailBound ? t.text : amber);
    // Only the icon and text depend on whether a password exists; the colours are the same in both
    // cases.
    static_cast<AccountEntryButton*>(m_passwordEntry)
        ->setEntry(texts.hasPassword ? MaterialIconName("password") : MaterialIconName("lock_reset"), texts.passwordEntry, t.primary,
                   t.text);
    // The button fetches its visible texts while painting, so it needs only its accessible name
    // and a repaint.
    m_feedback->setAccessibleName(localizeText(QStringLiteral("意见与工单反馈")));
    m_feedback->update();
    for (QLabel* l : {m_agreePrefix, m_agreeAnd}) {
        l->setFont(t.bodyFont(12.5));
        setInk(l, t.textMuted);
    }
    m_agreePrefix->setText(localizeText(QStringLiteral("使用本服务即代表您同意 ")));
    m_agreeAnd->setText(localizeText(QStringLiteral(" 与 ")));
    m_info->update();
}

// Creates the dialog and presents it; construction has already filled the card from the record
// held, so it does not open blank. The returned pointer refers to a dialog that has already been
// presented.
AccountCenter* showAccountCentreDialog(QWidget* context, AccountCentreLinks links)
{
    auto* dialog = new AccountCenter(context, std::move(links));
    dialog->present();
    return dialog;
}

} // namespace tavo
