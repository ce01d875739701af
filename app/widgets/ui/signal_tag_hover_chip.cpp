/*
 * Draws a pill-shaped label that blends between plain, hovered and selected looks and runs a
 * callback when clicked or activated by key. A change of hover or selection first captures the
 * look on screen, then sets its flag and animates from that capture to the new target. Painting
 * works out the current look from the flags, the theme and the progress. A tap only runs the
 * callback; the selection changes through setSelected.
 */
#include "widgets/ui/signal_tag_hover_chip.h"

#include "config/signal_tags.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"
#include "widgets/ui/delayed_tooltip.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

namespace tavo {

namespace {

constexpr qreal kLabelPx = 13.5;
constexpr int kPaddingX = 12;
// Room around the pill for its shadow.
constexpr int kShadowRoomX = 7;
constexpr int kShadowRoomY = 7;

QColor opacity(const QColor& c, double o)
{
    return withOpacity(c, o);
}

// Starts from b, so the weight takes its target value at once while colours, border width, shadow
// offset and blur blend. Border widths 0.6 and 0.9 at t = 0.5 give 0.75.
SignalTagHoverChip::Look mixLook(const SignalTagHoverChip::Look& a, const SignalTagHoverChip::Look& b, qreal t)
{
    SignalTagHoverChip::Look out = b;
    out.background = mixColor(a.background, b.background, t);
    out.border = mixColor(a.border, b.border, t);
    out.borderWidth = a.borderWidth + (b.borderWidth - a.borderWidth) * t;
    out.text = mixColor(a.text, b.text, t);
    out.shadow.color = mixColor(a.shadow.color, b.shadow.color, t);
    out.shadow.offset = a.shadow.offset + (b.shadow.offset - a.shadow.offset) * t;
    out.shadow.blurRadius = a.shadow.blurRadius + (b.shadow.blurRadius - a.shadow.blurRadius) * t;
    return out;
}

} // namespace

// Selection is tested before hover, so a selected chip looks the same with or without the pointer
// on it.
SignalTagHoverChip::Look SignalTagHoverChip::lookFor(bool selected, bool hovered, bool dark, const QColor& primary)
{
    Look l;
    if (selected) {
        l.background = opacity(primary, dark ? 0.18 : 0.12);
        l.border = primary;
        l.borderWidth = 0.9;
        l.text = primary;
        l.weight = 700;
        l.shadow = BoxShadow{opacity(primary, 0.18), QPointF(0, 2), 6, 0};
    } else if (hovered) {
        l.background = opacity(primary, dark ? 0.10 : 0.06);
        l.border = opacity(primary, 0.40);
        l.borderWidth = 0.6;
        l.text = primary;
        l.weight = 500;
    } else {
        l.background = dark ? opacity(Qt::white, 0.04) : opacity(Qt::white, 0.82);
        l.border = dark ? opacity(Qt::white, 0.08) : opacity(Qt::black, 0.065);
        l.borderWidth = 0.6;
        l.text = QColor::fromRgba(dark ? 0xFFA0AEC0 : 0xFF718096);
        l.weight = 500;
    }
    // The dark variant is fully transparent but still has an offset and blur, which mixLook needs
    // when blending to or from the selected shadow.
    if (!selected)
        l.shadow = dark ? BoxShadow{QColor(0, 0, 0, 0), QPointF(0, 1), 4, 0} : BoxShadow{opacity(Qt::black, 0.025), QPointF(0, 1), 4, 0};
    return l;
}

SignalTagHoverChip::SignalTagHoverChip(int tag, const QString& label, bool selected, bool isDark,
                                       std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_tag(tag), m_label(label), m_selected(selected), m_dark(isDark), m_onTap(std::move(onTap)),
      m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("SignalTagHoverChip"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Moves must arrive with no button held, because the pointer can cross from the shadow margin
    // onto the pill without a new enter event.
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_toolTip = DelayedToolTip::install(this, kToolTipWaitMs, [this] { return signalTagDescription(m_tag); });
    m_animation->setDuration(kAnimationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        update();
    });
    // Gives the blend a valid starting look before any state has changed.
    m_from = targetLook();
    RefreshHub::instance().add(this, this);
    refresh();
}

QFont SignalTagHoverChip::labelFont(int weight) const
{
    QFont f = ThemeTokens::current().bodyFont(kLabelPx, weight);
    return f;
}

QString SignalTagHoverChip::displayedLabel() const
{
    return localizeText(m_label);
}

SignalTagHoverChip::Look SignalTagHoverChip::targetLook() const
{
    return lookFor(m_selected, m_hovered, m_dark, ThemeTokens::current().primary);
}

// Once progress reaches 1 the captured look is ignored and the target is computed afresh, so a
// changed theme colour shows at the next paint.
SignalTagHoverChip::Look SignalTagHoverChip::currentLook() const
{
    return m_progress >= 1 ? targetLook() : mixLook(m_from, targetLook(), m_progress);
}

// The caller must capture the look before changing a flag, since currentLook reads the flags. A
// blend interrupted at border width 0.75 then continues from 0.75 instead of jumping.
void SignalTagHoverChip::animateFrom(const Look& from)
{
    m_from = from;
    // start() does nothing on a running animation, so without this the old run would carry on from
    // where it was.
    m_animation->stop();
    m_progress = 0;
    if (isVisible())
        m_animation->start();
    else
        m_progress = 1; // nothing to watch: straight to the new look
    update();
}

void SignalTagHoverChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    const Look before = currentLook();
    m_selected = selected;
    animateFrom(before);
}

// Switches without a blend: a running one is dropped, because its captured look belongs to the
// previous brightness.
void SignalTagHoverChip::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    m_animation->stop();
    m_progress = 1;
    update();
}

void SignalTagHoverChip::setLabel(const QString& label)
{
    m_label = label;
    refresh();
}

void SignalTagHoverChip::setHovered(bool hovered)
{
    // Mouse moves call this repeatedly; without the early return each move would restart the
    // blend.
    if (hovered == m_hovered)
        return;
    const Look before = currentLook();
    m_hovered = hovered;
    setCursor(hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
    animateFrom(before);
}

// Painting and mouse tests share this rectangle, so the shadow margin around the pill neither
// hovers nor presses.
QRectF SignalTagHoverChip::pillRect() const
{
    return QRectF(rect()).adjusted(kShadowRoomX, kShadowRoomY, -kShadowRoomX, -kShadowRoomY);
}

QSize SignalTagHoverChip::sizeHint() const
{
    // As wide as the bold label, so the row does not move when the chip is selected.
    const QString text = displayedLabel();
    // Rounded up below so that a fraction is not cut off: a 40.2 px label gives 41 + 24 + 14 = 79.
    const qreal w = std::max(QFontMetricsF(labelFont(700)).horizontalAdvance(text), QFontMetricsF(labelFont(500)).horizontalAdvance(text));
    return QSize(int(std::ceil(w)) + 2 * kPaddingX + 2 * kShadowRoomX, kHeight + 2 * kShadowRoomY);
}

// Localizes the label again for the accessible name, and has the layout ask sizeHint again because
// the text's width may differ.
void SignalTagHoverChip::refresh()
{
    setAccessibleName(displayedLabel());
    updateGeometry();
    update();
}

void SignalTagHoverChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Look look = currentLook();
    const QRectF pill = pillRect();
    const qreal r = pill.height() / 2;
    if (look.shadow.color.alpha() > 0)
        paintBoxShadows(p, pill, r, {look.shadow});
    p.setPen(Qt::NoPen);
    p.setBrush(look.background);
    p.drawRoundedRect(pill, r, r);
    if (look.borderWidth > 0) {
        QPen pen(look.border, look.borderWidth);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Moving the outline in by half its width keeps the whole stroke inside the pill; 0.9
        // gives 0.45.
        const qreal in = look.borderWidth / 2;
        p.drawRoundedRect(pill.adjusted(in, in, -in, -in), r - in, r - in);
    }
    p.setPen(look.text);
    p.setFont(labelFont(look.weight));
    p.drawText(pill, Qt::AlignCenter, displayedLabel());
    if (hasFocus() && m_keyboardFocus) {
        QPen ring(withOpacity(ThemeTokens::current().primary, 0.6), 1.2, Qt::DotLine);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        // The ring lies 2 px outside the pill, within the 7 px shadow margin, so the widget's edge
        // does not clip it.
        p.drawRoundedRect(pill.adjusted(-2, -2, 2, 2), r + 2, r + 2);
    }
}

void SignalTagHoverChip::focusInEvent(QFocusEvent* event)
{
    // The ring marks where the keyboard is, not a focus the window handed out on activation.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void SignalTagHoverChip::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(event);
}

void SignalTagHoverChip::enterEvent(QEnterEvent* event)
{
    setHovered(pillRect().contains(event->position()));
    QWidget::enterEvent(event);
}

void SignalTagHoverChip::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(pillRect().contains(event->position()));
    QWidget::mouseMoveEvent(event);
}

void SignalTagHoverChip::leaveEvent(QEvent* event)
{
    setHovered(false);
    m_pressed = false;
    QWidget::leaveEvent(event);
}

void SignalTagHoverChip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pillRect().contains(event->position())) {
        m_pressed = true;
        // Taking the press also brings the release here, even when the button is let go outside
        // the chip.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SignalTagHoverChip::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap needs both press and release on the pill; sliding off before letting go cancels it.
    const bool tapped = m_pressed && event->button() == Qt::LeftButton && pillRect().contains(event->position());
    m_pressed = false;
    if (tapped) {
        event->accept();
        if (m_onTap)
            m_onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SignalTagHoverChip::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_onTap)
            m_onTap();
        // Key events arrive already accepted, so returning here keeps these keys from the parent
        // widget.
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tavo
