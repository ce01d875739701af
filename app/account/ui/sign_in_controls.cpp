/*
 * Builds and paints the sign-in forms' controls. A control keeps its untranslated text in a
 * member, and refresh() derives what is shown or announced from it; the constructors and text
 * setters call it, so a later refresh picks up the current language and theme. The busy spinner is
 * an endless animation that stores an angle and requests a repaint, and paintEvent() draws the
 * ring at that angle.
 */
#include "account/ui/sign_in_controls.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/pressed_shrink.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

namespace tavo {

// The animation comes back not yet started, and once started it runs until stopped, as a loop
// count of -1 never ends. The parent owns it and is also the receiver of the connection, so
// onAngle is not called after the parent is gone. A turn takes 900 ms: after 225 ms the angle is
// 90, and 360 meets 0 without a jump.
QVariantAnimation* makeSpinnerAnimation(QObject* parent, std::function<void(double)> onAngle)
{
    auto* spin = new QVariantAnimation(parent);
    spin->setStartValue(0.0);
    spin->setEndValue(360.0);
    spin->setDuration(900);
    spin->setLoopCount(-1);
    QObject::connect(spin, &QVariantAnimation::valueChanged, parent, [onAngle](const QVariant& v) { onAngle(v.toDouble()); });
    return spin;
}

void drawSpinner(QPainter& p, const QPointF& c, qreal radius, const QColor& color, qreal width, double degrees)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    // drawArc() counts in sixteenths of a degree, anticlockwise from three o'clock, so the minus
    // sign makes the ring turn clockwise: 90 degrees gives -1440, a start at six o'clock.
    p.drawArc(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), int(-degrees * 16), 270 * 16);
    p.restore();
}

QLabel* plainLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

SubmitButton::SubmitButton(const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_label(label), m_spin(makeSpinnerAnimation(this, [this](double a) {
          m_angle = a;
          update();
      }))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_busy)
            Q_EMIT activated();
    });
    RefreshHub::instance().add(this, this);
    refresh();
}

QString SubmitButton::label() const { return m_busy ? QString() : localizeText(m_label); }

void SubmitButton::setLabel(const QString& label)
{
    m_label = label;
    refresh();
}

void SubmitButton::setBusy(bool busy)
{
    m_busy = busy;
    // Stopping matters: the loop would otherwise go on repainting the button. A repeated
    // setBusy(true) does not restart the turn, since start() leaves a running animation alone.
    if (busy)
        m_spin->start();
    else
        m_spin->stop();
    refresh();
}

void SubmitButton::refresh()
{
    // Taken from m_label and not label(), which is empty while busy, so the button keeps its name
    // for a screen reader.
    setAccessibleName(localizeText(m_label));
    update();
}

void SubmitButton::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    shrinkWhilePressed(p, *this, isDown() && !m_busy, 0.96);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(t.primaryGradient.toLinearGradient(r));
    p.drawRoundedRect(r, 14, 14);
    if (isDown() || underMouse()) {
        p.setBrush(isDown() ? QColor(0, 0, 0, 30) : QColor(255, 255, 255, 24));
        p.drawRoundedRect(r, 14, 14);
    }
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 190), 1.5));
        p.drawRoundedRect(r.adjusted(2.5, 2.5, -2.5, -2.5), 12, 12);
    }
    if (m_busy) {
        drawSpinner(p, r.center(), 10, Qt::white, 2.4, m_angle);
        return;
    }
    p.setPen(Qt::white);
    p.setFont(t.bodyFont(16, 700));
    p.drawText(r, Qt::AlignCenter, label());
}

TextLink::TextLink(const QString& text, double size, QWidget* parent)
    : QAbstractButton(parent), m_text(text), m_size(size)
{
    setCursor(Qt::PointingHandCursor);
    // Tab only: a mouse click gives no focus, so the focus underline does not stay behind after
    // it.
    setFocusPolicy(Qt::TabFocus);
    RefreshHub::instance().add(this, this);
    refresh();
}

void TextLink::setMuted(bool muted)
{
    m_muted = muted;
    update();
}

void TextLink::setEmphasised(bool emphasised)
{
    m_emphasised = emphasised;
    refresh();
}

void TextLink::setLinkText(const QString& text)
{
    m_text = text;
    refresh();
}

void TextLink::refresh()
{
    setText(localizeText(m_text));
    setFont(ThemeTokens::current().bodyFont(m_size, m_emphasised ? 700 : 600));
    updateGeometry();
    update();
}

QSize TextLink::sizeHint() const
{
    const QFontMetricsF fm(font());
    return QSize(int(std::ceil(fm.horizontalAdvance(text()))) + 4, int(std::ceil(fm.height())) + 4);
}

void TextLink::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QColor c = m_muted ? t.textMuted : t.primary;
    if (underMouse())
        c = c.lighter(115);
    p.setPen(c);
    QFont f = font();
    // The underline goes on a copy of the font for this paint only, so hovering does not touch the
    // widget's font or its layout.
    f.setUnderline(m_emphasised || hasFocus() || underMouse());
    p.setFont(f);
    p.drawText(rect(), Qt::AlignCenter, text());
}

SignInCheckBox::SignInCheckBox(const QString& label, QWidget* parent)
    : QCheckBox(parent), m_label(label)
{
    setCursor(Qt::PointingHandCursor);
    connect(this, &QCheckBox::toggled, this, [this] { update(); });
    RefreshHub::instance().add(this, this);
    refresh();
}

void SignInCheckBox::refresh()
{
    setText(localizeText(m_label));
    setFont(ThemeTokens::current().bodyFont(13));
    updateGeometry();
    update();
}

QSize SignInCheckBox::sizeHint() const
{
    const QFontMetricsF fm(font());
    // 20 px hold the box, and a label adds its width and an 8 px gap: 40 px of text gives 68.
    // Without a label the gap goes too.
    const int textW = text().isEmpty() ? 0 : int(std::ceil(fm.horizontalAdvance(text()))) + 8;
    return QSize(20 + textW, qMax(22, int(std::ceil(fm.height())) + 4));
}

void SignInCheckBox::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(1.5, (height() - 17) / 2.0, 17, 17);
    const bool on = isChecked();
    p.setPen(QPen(on ? t.primary : QColor(0xA0, 0xAE, 0xC0), hasFocus() ? 2.0 : 1.5));
    p.setBrush(on ? t.primary : Qt::transparent);
    p.drawRoundedRect(box, 4.5, 4.5);
    if (on) {
        p.setPen(QPen(t.onPrimary, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The tick's corners are offsets from the box's top left, so it moves with the box when
        // the height changes.
        p.drawPolyline(QPolygonF({box.topLeft() + QPointF(4, 8.8), box.topLeft() + QPointF(7.2, 12), box.topLeft() + QPointF(13, 5.4)}));
    }
    if (!text().isEmpty()) {
        p.setPen(t.textMuted);
        p.setFont(font());
        p.drawText(QRectF(box.right() + 8, 0, width() - box.right() - 8, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
}

} // namespace tavo
