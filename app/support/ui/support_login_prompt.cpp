/*
 * Shows a centred card that asks the user to sign in and offers the support mailbox as a clickable
 * line. The constructor builds the widgets once; refresh fills in their fonts, colours, pixmaps
 * and texts, so a change of theme or language needs no new layout. Signing in is left to the
 * caller's callback. The mailbox address is read from the site settings whenever it is shown or
 * copied, not stored here.
 */
#include "support/ui/support_login_prompt.h"

#include "base/toast.h"
#include "config/site_settings.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/frosted_card.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/material_icon.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tavo {

namespace {
// A rounded line that reacts to the pointer and takes clicks.
class EmailLine : public QAbstractButton {
public:
    explicit EmailLine(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(36);
    }

protected:
    // The hover look is worked out from underMouse() while painting, so both events just trigger a
    // repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(t.primary, underMouse() ? 0.45 : 0.25), 1));
        p.setBrush(withOpacity(t.primary, underMouse() ? 0.10 : 0.06));
        // A radius of 18 is half the fixed height of 36, which makes the ends full half circles.
        // If the height changes, the radius has to follow.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    }
};
} // namespace

// Shared by this card and the mail note of the ticket form, so both copy the same address and show
// the same toast. The address is read at the click and is therefore the current one.
void copySupportEmail()
{
    QGuiApplication::clipboard()->setText(SiteSettings::current().helpEmail);
    showSuccessToast(QStringLiteral("官方支持邮箱已复制"));
}

// title and subtitle must be source texts, not translations: refresh passes them through
// localizeText each time. onLogin may be empty.
SupportLoginPrompt::SupportLoginPrompt(QString title, QString subtitle, std::function<void()> onLogin, QWidget* parent)
    : QWidget(parent), m_titleText(std::move(title)), m_subtitleText(std::move(subtitle))
{
    setObjectName(QStringLiteral("SupportLoginPrompt"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 16, 24, 16);
    // Equal stretches above and below keep the card in the vertical middle.
    outer->addStretch(1);
    auto* card = new FrostedCard(20, this);
    card->setFillOpacity(0.9, 0.35);
    card->setMaximumWidth(420);
    m_card = card;
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(28, 28, 28, 24);
    col->setSpacing(10);
    m_lock = new QLabel(card);
    m_lock->setFixedSize(56, 56);
    col->addWidget(m_lock, 0, Qt::AlignHCenter);
    col->addSpacing(4);
    m_title = new QLabel(card);
    m_title->setObjectName(QStringLiteral("supportLoginTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setTextFormat(Qt::PlainText);
    col->addWidget(m_title);
    m_subtitle = new QLabel(card);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    m_subtitle->setTextFormat(Qt::PlainText);
    col->addWidget(m_subtitle);
    col->addSpacing(10);
    GradientButton::Options o;
    o.label = QStringLiteral("立即登录");
    o.icon = materialIcon("login", Qt::white);
    o.height = 44;
    o.labelSize = 15;
    o.onPressed = [onLogin] {
        if (onLogin)
            onLogin();
    };
    auto* login = new GradientButton(o, card);
    login->setObjectName(QStringLiteral("supportLoginButton"));
    m_login = login;
    col->addWidget(login, 0, Qt::AlignHCenter);
    col->addSpacing(6);
    m_email = new EmailLine(card);
    m_email->setObjectName(QStringLiteral("supportEmailLine"));
    auto* row = new QHBoxLayout(m_email);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);
    m_mailIcon = new QLabel(m_email);
    m_mailIcon->setFixedSize(16, 16);
    // Icon and label lie on top of the button. Being transparent to the mouse, they leave hovering
    // and clicks to the line beneath them.
    m_mailIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_mailIcon);
    m_emailLabel = new ElidedLabel(1, m_email);
    m_emailLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_emailLabel, 1);
    connect(m_email, &QAbstractButton::clicked, this, [] { copySupportEmail(); });
    col->addWidget(m_email);
    RefreshHub::instance().add(this, this);
    refresh();
}

// Builds the pattern "label: address (hint)". Label and hint are translated separately, the
// address stays as it is.
QString SupportLoginPrompt::emailText() const
{
    return localizeText(QStringLiteral("官方支持邮箱")) + QStringLiteral(": ") + SiteSettings::current().helpEmail
        + QStringLiteral(" (") + localizeText(QStringLiteral("点击复制")) + QLatin1Char(')');
}

void SupportLoginPrompt::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    const qreal dpr = devicePixelRatioF();
    // The pixmap is made in device pixels, 112 × 112 at a ratio of 2. Setting the ratio before
    // painting lets the drawing below use the logical 56 × 56 coordinates.
    QPixmap lock(QSize(56, 56) * dpr);
    lock.setDevicePixelRatio(dpr);
    lock.fill(Qt::transparent);
    {
        // The inner block ends the painter before the label takes the pixmap; a pixmap should not
        // be copied while it is being painted on.
        QPainter p(&lock);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(t.primary, 0.12));
        p.drawEllipse(QRectF(0, 0, 56, 56));
        paintMaterialIcon(p, QRectF(14, 14, 28, 28), "lock_outline", t.primary);
    }
    m_lock->setPixmap(lock);
    m_title->setFont(t.titleFont(17, 700));
    setInk(m_title, t.text);
    m_title->setText(localizeText(m_titleText));
    m_subtitle->setFont(t.bodyFont(13));
    setInk(m_subtitle, t.textMuted);
    m_subtitle->setText(localizeText(m_subtitleText));
    m_mailIcon->setPixmap(materialIconPixmap("mail_outline", 16, t.primary, dpr));
    m_emailLabel->setTextFont(t.bodyFont(12.5));
    m_emailLabel->setColor(t.primary);
    m_emailLabel->setText(emailText());
    // The visible label is limited to one line and may be elided, so the name for screen readers
    // and the tooltip carry the full text.
    m_email->setAccessibleName(emailText());
    m_email->setToolTip(emailText());
}

} // namespace tavo
