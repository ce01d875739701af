/*
 * Ties a resend countdown to the button that asks for a code. A click only emits sendRequested;
 * mailCode() is the separate step that shows the spinner, calls AuthService and starts the
 * countdown if the code went out. Each change of the countdown refreshes the button, and
 * isUsable() combines both states for clicks, cursor and painting. The button keeps a plain
 * pointer to the countdown, which therefore has to live as long as the button is used.
 */
#include "account/ui/code_send_button.h"

#include "account/auth_service.h"
#include "account/ui/auth_text_field.h"
#include "account/ui/sign_in_controls.h"
#include "platform/clock.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/pressed_shrink.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

namespace tavo {

CodeCountdown::CodeCountdown(QObject* parent) : QObject(parent), m_timer(new ClockTimer(this)) {}

void CodeCountdown::start()
{
    m_seconds = kSeconds;
    m_timer->stop();
    // The first tick comes after a full second, so 60 shows at once and 59 one second later. The
    // sixtieth tick finds 1, stops the timer and sets 0, which brings the normal label back; "0s"
    // is not shown.
    m_timer->start(1000, [this] {
        if (m_seconds <= 1) {
            m_timer->stop();
            m_seconds = 0;
        } else {
            --m_seconds;
        }
        Q_EMIT changed();
    });
    Q_EMIT changed();
}

void CodeCountdown::stop()
{
    m_timer->stop();
    // Already at zero there is nothing to announce, so listeners are spared a refresh.
    if (m_seconds == 0)
        return;
    m_seconds = 0;
    Q_EMIT changed();
}

CodeSendButton::CodeSendButton(CodeCountdown* countdown, QWidget* parent)
    : QAbstractButton(parent), m_countdown(countdown), m_spin(makeSpinnerAnimation(this, [this](double a) {
          m_angle = a;
          update();
      }))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(kWidth, kHeight);
    connect(countdown, &CodeCountdown::changed, this, [this] { refresh(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The button stays enabled while it counts or sends, and keeps its focus; clicks in that
        // time are dropped here.
        if (isUsable())
            Q_EMIT sendRequested();
    });
    RefreshHub::instance().add(this, this);
    refresh();
}

void CodeSendButton::setSending(bool sending)
{
    m_sending = sending;
    if (sending)
        m_spin->start();
    else
        m_spin->stop();
    refresh();
}

bool CodeSendButton::isUsable() const
{
    return !m_countdown->isCounting() && !m_sending;
}

QString CodeSendButton::labelText() const
{
    // The countdown decides the text, and refresh() passes the same text on as the accessible
    // name.
    if (m_countdown->isCounting())
        return QString::number(m_countdown->secondsLeft()) + QStringLiteral("s");
    return localizeText(QStringLiteral("获取验证码"));
}

void CodeSendButton::refresh()
{
    setAccessibleName(labelText());
    setCursor(isUsable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void CodeSendButton::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool usable = isUsable();
    shrinkWhilePressed(p, *this, isDown() && usable, 0.96);
    const QRectF r = QRectF(rect()).adjusted(1, 2, -1, -2);
    // Greyed while it counts; the spinner keeps the accent.
    const QColor ink = m_countdown->isCounting() ? t.textMuted : t.primary;
    p.setPen(QPen(withOpacity(ink, usable ? 0.5 : 0.3), 1));
    p.setBrush(withOpacity(ink, underMouse() && usable ? 0.16 : (usable ? 0.10 : 0.06)));
    p.drawRoundedRect(r, 14, 14);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(t.primary, 1.5));
        p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 12, 12);
    }
    // The spinner takes the place of the label, so the text below is skipped while a request runs.
    if (m_sending) {
        drawSpinner(p, r.center(), 9, t.primary, 2.2, m_angle);
        return;
    }
    p.setPen(usable ? ink : withOpacity(ink, 0.8));
    p.setFont(t.bodyFont(14, 600));
    p.drawText(r, Qt::AlignCenter, labelText());
}

void CodeSendButton::mailCode(const QString& email, const QString& purpose, const QString& phone)
{
    setSending(true);
    // The reply can arrive after the form was closed and the button destroyed; the guarded pointer
    // is then null and the reply is ignored. After a failed send no countdown starts, so the user
    // can try again at once.
    QPointer<CodeSendButton> self(this);
    AuthService::sendEmailCode(email, purpose, phone, [self](bool sent) {
        if (!self)
            return;
        self->setSending(false);
        if (sent)
            self->m_countdown->start();
    });
}

// Field and button are created without a parent; they get one when the caller adds the row to a
// widget's layout. Entries given the same countdown count down together.
CodeEntry makeCodeEntry(const QString& label, CodeCountdown* countdown)
{
    CodeEntry e;
    e.row = new QHBoxLayout;
    e.row->setSpacing(10);
    e.field = new AuthTextField({label, QStringLiteral("6 位数字"), "shield", false, AuthTextField::Keyboard::Digits, nullptr});
    e.field->setObjectName(QStringLiteral("codeField"));
    e.button = new CodeSendButton(countdown);
    e.button->setObjectName(QStringLiteral("codeButton"));
    e.row->addWidget(e.field, 1);
    e.row->addWidget(e.button);
    return e;
}

} // namespace tavo
